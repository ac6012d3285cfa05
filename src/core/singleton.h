// Static `instance` bases for plain objects.
#pragma once

/// The most recently constructed T is the instance. The object is owned by whoever made it; the
/// stored pointer is cleared when that object is destroyed, so it never dangles.
template <class T>
class Singleton {
public:
    static T* instance() { return s_instance; }

protected:
    Singleton() { s_instance = static_cast<T*>(this); }
    ~Singleton() {
        if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    inline static T* s_instance = nullptr;
};

/// Creates its T with the parameterless constructor on first read and keeps it for the run.
template <class T>
class ACSingleton {
public:
    static T& instance() {
        static T* s_instance = new T();  // lives for the whole run, like the static it stands for
        return *s_instance;
    }
};
