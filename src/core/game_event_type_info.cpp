/*
 * Keeps the registry that finds a message class by its declared string id and lists the classes
 * under sorted display paths. Declare collects entries; the first call of instance() builds the
 * registry from those present by then, and later ones do not reach it, so declarations have to
 * come first. FormatTypeName turns class names into the text the paths are made from, and
 * GameEventSelector resolves its stored id through Find.
 */
#include "core/game_event_type_info.h"

#include <algorithm>
#include <string_view>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/log.h"

namespace {

// A function static, so the list exists on first use even when Declare is called during static
// initialisation.
std::vector<GameEventTypeInfo::Entry>& Declared() {
    static std::vector<GameEventTypeInfo::Entry> entries;
    return entries;
}

// The search resumes behind the inserted text, so a replacement is not scanned again. `from` must
// not be empty: an empty pattern matches everywhere and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A class name with "." between its qualifiers (full) or its last part alone; a template's
// arguments follow in "<" ">", separated by ", ", each formatted the same way.
std::string FormatTypeName(std::string_view text, bool full) {
    // Only the part before "<" is split at "::", so qualifiers inside the arguments are left to
    // the recursive calls. "A::B<C::D,E<F,G>>" gives "A.B<C.D, E<F, G>>" in full and "B<D, E<F,
    // G>>" in short; the comma between F and G is at depth 2 and does not split.
    const std::size_t open = text.find('<');
    const std::string_view head = text.substr(0, open);
    std::string out;
    if (full) {
        out = ReplaceAll(std::string(head), "::", ".");
    } else {
        const std::size_t last = head.rfind("::");
        out = std::string(last == std::string_view::npos ? head : head.substr(last + 2));
    }
    if (open == std::string_view::npos) return out;
    std::vector<std::string_view> args;
    std::size_t argStart = open + 1;
    std::size_t close = std::string_view::npos;
    int depth = 0;
    for (std::size_t i = open; i < text.size() && close == std::string_view::npos; ++i) {
        if (text[i] == '<') {
            ++depth;
        } else if (text[i] == '>' && --depth == 0) {
            args.push_back(text.substr(argStart, i - argStart));
            close = i;
        } else if (text[i] == ',' && depth == 1) {
            args.push_back(text.substr(argStart, i - argStart));
            argStart = i + 1;
        }
    }
    if (close == std::string_view::npos) return std::string(text);  // not a template name
    // Text behind the matching ">", as in "Outer<X>::Inner", is refused.
    if (close + 1 != text.size())
        throw engine::NotImplementedException("class nested in a template: " + std::string(text));
    out += "<";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += FormatTypeName(Trim(args[i]), full);
    }
    out += ">";
    return out;
}

}  // namespace

void GameEventTypeInfo::Declare(const GameEventType& type, std::string id, std::string folder) {
    HashID::Add(id);
    Declared().push_back({&type, std::move(id), std::move(folder)});
}

const GameEventTypeInfo& GameEventTypeInfo::instance() {
    static const GameEventTypeInfo registry(Declared());
    return registry;
}

GameEventTypeInfo::GameEventTypeInfo(const std::vector<Entry>& entries) {
    std::vector<const Entry*> accepted;  // in declaration order
    for (const Entry& e : entries) {
        if (e.type == nullptr || !e.type->isGameEvent() || e.type->isAbstract() || e.id.empty()) continue;
        // The first declaration of an id wins; a later one is logged and gets no display item
        // either.
        if (m_hashToType.count(e.id) != 0) {
            engine::Debug::LogError("Duplicated Game Event Hash ID " + e.id);
            continue;
        }
        m_hashToType.emplace(e.id, e.type);
        accepted.push_back(&e);
    }
    std::vector<std::pair<std::string, std::string>> items;  // (path, id)
    items.emplace_back("(null)", std::string());
    for (const Entry* e : accepted) {
        // "Game::Unit_Died" in folder "Battle" becomes "Game.Unit_Died", then "Game/Unit/Died",
        // then "Battle/Game/Unit/Died". The folder is added last, so its own dots and underscores
        // stay.
        std::string path = GetCSTypeFullName(*e->type);
        std::replace(path.begin(), path.end(), '.', '/');
        std::replace(path.begin(), path.end(), '_', '/');
        if (!e->folder.empty()) path = e->folder + "/" + path;
        items.emplace_back(std::move(path), e->id);
    }
    // Ordinal order of the paths; equal paths keep declaration order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Path and id were sorted as pairs, so the same index in both vectors belongs to the same
    // class.
    for (auto& [path, id] : items) {
        m_displayItems.push_back(std::move(path));
        m_hash.push_back(std::move(id));
    }
}

const GameEventType* GameEventTypeInfo::Find(const std::string& id) const {
    auto it = m_hashToType.find(id);
    return it != m_hashToType.end() ? it->second : nullptr;
}

std::string GameEventTypeInfo::GetCSTypeFullName(const GameEventType& type) {
    return FormatTypeName(type.name(), true);
}

std::string GameEventTypeInfo::GetCSTypeName(const GameEventType& type) {
    return FormatTypeName(type.name(), false);
}

const GameEventType* GameEventSelector::type() {
    // The lookup runs once and a miss is kept as well, so `hash` has to be set before the first
    // call; a later change is not looked up.
    if (!m_inited) {
        m_inited = true;
        m_type = GameEventTypeInfo::instance().Find(hash);
    }
    return m_type;
}

void GameEventSelector::VisitFields(engine::FieldVisitor& v) {
    v.Field("hash", hash);
}
