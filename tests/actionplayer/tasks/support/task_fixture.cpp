/*
 * Records the calls that tasks receive as lines of text in one shared journal, so a test can check
 * their order by comparing lists. A recording task writes its line from its name and the table's
 * name, then runs its action if it has one. Taking the journal also empties it, so a test takes it
 * once before the part it wants to check and once after.
 */
#include "actionplayer/tasks/support/task_fixture.h"

#include "engine/node.h"
#include "variables/value_text.h"

namespace tasktest {

// Built on first use and returned by reference, so callers append to the same list.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> TakeJournal() {
    std::vector<std::string> out;
    out.swap(Journal());
    // The swap left the journal empty.
    return out;
}

std::string TableName(IVariableTable* table) {
    return table ? table->name() : "-";
}

std::string Num(float value) {
    return variables::FloatText(value);
}

void RecordInstant::Do(IVariableTable* table) {
    Journal().push_back("Do " + name + " " + TableName(table));
    // Runs after the line is written, so entries from the action follow it and the line remains if
    // the action throws.
    if (action) action(table);
}

void CopiedRecordInstant::Do(IVariableTable* table) {
    // Counted in the object itself, which lets a test tell a copy from its original.
    ++runs;
    Journal().push_back("Do " + name + " " + TableName(table));
}

void RecordDurational::Enter(IVariableTable* table) {
    Journal().push_back("Enter " + name + " " + TableName(table));
    if (action) action("Enter", table);
}

void RecordDurational::Do(IVariableTable* table, float normalizedTime) {
    Journal().push_back("Do " + name + " " + TableName(table) + " " + Num(normalizedTime));
    if (action) action("Do", table);
}

void RecordDurational::Exit(IVariableTable* table) {
    Journal().push_back("Exit " + name + " " + TableName(table));
    if (action) action("Exit", table);
}

void CopiedRecordDurational::Enter(IVariableTable* table) {
    Journal().push_back("Enter " + name + " " + TableName(table));
}

void CopiedRecordDurational::Do(IVariableTable* table, float normalizedTime) {
    Journal().push_back("Do " + name + " " + TableName(table) + " " + Num(normalizedTime));
}

void CopiedRecordDurational::Exit(IVariableTable* table) {
    Journal().push_back("Exit " + name + " " + TableName(table));
}

}  // namespace tasktest
