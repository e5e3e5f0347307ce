/*
 * Keeps a single table of interned message names for the whole run. Deques hold each MessageName
 * and its text at fixed addresses, and a map from text finds them. internMessage numbers new
 * entries in order of first use; the other functions only read the table.
 */
#include "defobj/Sel.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cohort {

namespace {

struct MessageTable {
    std::deque<MessageName> names;   // stable addresses
    std::deque<std::string> storage; // the texts the names point into
    std::unordered_map<std::string_view, MessageName*> byText;
};

MessageTable& table() {
    static MessageTable* t = new MessageTable; // lives for the whole run
    return *t;
}

} // namespace

Sel internMessage(const char* name) {
    MessageTable& t = table();
    if (auto found = t.byText.find(name); found != t.byText.end()) return found->second;
    // The text is stored before the map key is made from it, so the string_view points into
    // storage that never moves.
    const std::string& text = t.storage.emplace_back(name);
    uint32_t colons = 0;
    for (char c : text)
        if (c == ':') ++colons;
    MessageName& m = t.names.emplace_back();
    m.name = text.c_str();
    m.index = static_cast<uint32_t>(t.names.size() - 1);
    m.argCount = colons;
    t.byText.emplace(std::string_view(text), &m);
    return &m;
}

Sel findMessage(const char* name) {
    if (!name) return nullptr;
    MessageTable& t = table();
    auto found = t.byText.find(name);
    return found == t.byText.end() ? nullptr : found->second;
}

const char* messageName(Sel sel) { return sel ? sel->name : "(null)"; }

uint32_t messageCount() { return static_cast<uint32_t>(table().names.size()); }

void clearMessageCaches() {
    for (const MessageName& m : table().names) m.cache.clear();
}

} // namespace cohort
