// Scenes: ordered lists of root nodes, loaded by name from assets/Scenes/<Name>.scene.json, single
// (replacing every loaded scene except kept objects) or additive.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    /// Resource path of the file it was loaded from ("Scenes/Demo"), empty for a created scene.
    const std::string& path() const { return path_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<Node*> GetRootGameObjects() const;
    const std::deque<std::unique_ptr<Node>>& roots() const { return roots_; }

private:
    friend class SceneManager;
    friend class Node;
    friend class Transform;
    friend struct Lifecycle;
    friend struct SceneAccess;
    Scene(std::string name, std::string path, int handle);

    std::string name_;
    std::string path_;
    int handle_ = 0;
    bool loaded_ = true;
    bool unloading_ = false;
    // A deque: unloading destroys the roots from the front, one at a time, and each leaves in O(1).
    std::deque<std::unique_ptr<Node>> roots_;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    /// Loads assets/Scenes/<name>.scene.json (or the resource path "Scenes/<name>" when name holds a
    /// folder). The file loads whole or not at all. Called inside a frame, the load takes place at
    /// the end of that frame; otherwise at once. Errors throw DataError (or are logged when deferred).
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// An empty scene, added to the loaded scenes.
    static Scene& CreateScene(std::string_view name);
    /// Destroys the scene's nodes (disable and destroy hooks run) and removes it.
    static void UnloadScene(Scene& scene);
    /// The scene new roots go to. Created empty ("Untitled") when no scene is loaded.
    static Scene& GetActiveScene();
    static void SetActiveScene(Scene& scene);
    /// Loaded scenes, in load order, without the scene of kept objects.
    static int sceneCount();
    static Scene& GetSceneAt(int index);
    static Scene* GetSceneByName(std::string_view name);
    /// The scene that holds objects kept across loads.
    static Scene& KeptObjectsScene();

    using SceneLoaded = std::function<void(Scene&, LoadSceneMode)>;
    /// Called after a scene has loaded and its creation hooks have run.
    static std::uint64_t AddSceneLoadedListener(SceneLoaded listener);
    static void RemoveSceneLoadedListener(std::uint64_t id);

    /// Adds a built scene (all or nothing) and runs its creation hooks. Used by the scene loader.
    static Scene& AdoptLoadedScene(std::string name, std::string path,
                                   std::vector<std::unique_ptr<Node>> roots, LoadSceneMode mode);
    /// Runs loads requested during the frame.
    static void ProcessPendingLoads();
    static void QueueLoad(std::function<void()> load);
    /// Unloads everything, kept objects included (tests and shutdown).
    static void UnloadAll();
};

}  // namespace engine
