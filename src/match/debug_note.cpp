/*
 * Holds the recorded notes as functions in one journal shared by the static methods. Add stores a
 * note and then tells the listeners, and NoteText runs it on demand.
 */
#include "match/debug_note.h"

#include <vector>

#include "engine/application.h"

namespace {

struct Journal {
    std::vector<DebugNote::NoteFunc> notes;
    std::string dumpFolder;
};

Journal& TheJournal() {
    static Journal journal;
    return journal;
}

}  // namespace

void DebugNote::ClearDebugNote() {
    Journal& journal = TheJournal();
    journal.notes.clear();
    journal.dumpFolder = engine::Application::persistentDataPath();
}

void DebugNote::Add(NoteFunc note) {
    // An empty function is refused because calling it in NoteText would throw.
    if (!debugNoteEnable || !note) return;
    Journal& journal = TheJournal();
    const auto index = static_cast<std::int32_t>(journal.notes.size());
    // Stores a copy, since the original is moved into the event below.
    journal.notes.push_back(note);
    // The journal is not touched after the raise: a listener may clear it.
    onAddNoteFunc.Raise(index, std::move(note));
}

std::int32_t DebugNote::count() {
    return static_cast<std::int32_t>(TheJournal().notes.size());
}

std::string DebugNote::NoteText(std::int32_t index) {
    const Journal& journal = TheJournal();
    if (index < 0 || static_cast<std::size_t>(index) >= journal.notes.size()) return {};
    // Runs the note on each call, so what it captured must still be valid then.
    return journal.notes[static_cast<std::size_t>(index)]();
}

const std::string& DebugNote::dumpFolder() {
    return TheJournal().dumpFolder;
}
