// Least form of the debug journal that the match runtime feeds, to be replaced by the debug tools'
// journal (dumps to the persistent data folder, replay comparison). A note is a function that
// yields its text when asked, so recording costs no formatting while nobody reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/event.h"

class DebugNote {
public:
    using NoteFunc = std::function<std::string()>;

    /// While false, Add records nothing.
    static inline bool debugNoteEnable = false;
    /// Raised by Add for every note recorded, with the note's position in the journal.
    static inline Event<std::int32_t, NoteFunc> onAddNoteFunc;

    /// Replaces the journal by an empty one and remembers the persistent data folder for dumps.
    static void ClearDebugNote();
    /// Records a note while the journal is on.
    static void Add(NoteFunc note);
    static std::int32_t count();
    /// The text of the note at `index`; empty outside the journal.
    static std::string NoteText(std::int32_t index);
    /// The folder remembered by the last ClearDebugNote.
    static const std::string& dumpFolder();
};
