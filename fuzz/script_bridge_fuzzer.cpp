// libFuzzer target: message sends through the script bridge, in process,
// with the toolkit started in batch mode.
//
// An input is lines of words, each line one send: a receiver, a message and
// its argument words. Receivers and messages are drawn from what the toolkit
// registers (classes, types, start-up objects, the objects earlier sends of
// the same input answered), so that nearly every input reaches a method
// rather than Tcl's parser:
//
//   - a word that is exactly a known name (a class, "probeLibrary", a
//     message of the receiver) stands for it; "$N" is the Nth object
//     answered so far, "z" the input's own zone;
//   - any other word picks from the same list by its hash;
//   - argument words of number, string and pointer types are passed as
//     written, so the bridge's conversions see whatever the input says.
//
// Each send is evaluated on its own and its error ignored, as under
// `catch`. Everything an input makes lives in its zone, dropped after the
// input. The start-up zones are never offered as arguments: objects made
// there would outlive the input. What else an input leaves behind (its
// archive file, entries and clients of the start-up archiver, the default
// generator's state) is taken back after it, so that a finding replays on
// its own; an input that harms a start-up symbol or object is reported at
// once.
//
// COHORT_FUZZ_TRACE=1 prints each send as the Tcl words it became (to
// replay a finding with cohort-tclsh); COHORT_FUZZ_WRITE_DICT=FILE writes a dictionary of the names
// (classes, start-up objects, messages) to FILE and exits.
#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "activity/Activity.h"
#include "activity/ActivityModule.h"
#include "archive/Application.h"
#include "archive/Archiver.h"
#include "collections/List.h"
#include "collections/Map.h"
#include "collections/MapTree.h"
#include "collections/String.h"
#include "defobj/Class.h"
#include "defobj/Module.h"
#include "defobj/Object_s.h"
#include "defobj/PermanentObjects.h"
#include "defobj/TextCall.h"
#include "defobj/Zone.h"
#include "defobj/defobj.h"
#include "objectbase/ProbeLibrary.h"
#include "random/random.h"
#include "simtools/toolkitInit.h"
#include "tclbridge/TclBridge.h"
#include "tclbridge/TclInterp.h"
#include "tclbridge/ToolkitNames.h"

using namespace cohort;

namespace {

struct Message {
    std::string name;
    const Method* method;
};

// What a receiver of one class may be sent, by position and by name.
struct Messages {
    std::vector<Message> list;
    std::unordered_map<std::string, size_t> byName;
};

TclInterp* shell = nullptr;
std::vector<std::pair<std::string, id>> namedReceivers; // classes, types, start-up objects
std::unordered_map<std::string, size_t> receiverByName;
std::vector<std::string> allMessageNames;
std::unordered_map<const Class*, Messages> messageCache;
bool trace = false; // COHORT_FUZZ_TRACE: each send and its answer on standard error

uint64_t hashOf(std::string_view word) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : word)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

const Messages& messagesOf(const Class* receiverClass) {
    auto [at, added] = messageCache.try_emplace(receiverClass);
    if (!added) return at->second;
    std::set<std::string> seen;
    for (const Class* c = receiverClass; c; c = c->superclass)
        for (const Method* m : c->methodList) {
            std::string name = messageName(m->name);
            // Internal messages are refused before anything runs.
            if (m->internal || !seen.insert(name).second) continue;
            at->second.byName.emplace(name, at->second.list.size());
            at->second.list.push_back({name, m});
        }
    return at->second;
}

bool isStartUpZone(id object) {
    return object == globalZone || object == internalZone || object == scratchZone ||
           object == bootstrapZone;
}

void collectVocabulary() {
    std::set<std::string> messages;
    auto add = [&](const std::string& name, id object) {
        if (receiverByName.emplace(name, namedReceivers.size()).second)
            namedReceivers.emplace_back(name, object);
    };
    for (Class* c : allClasses()) {
        if (c->isMeta()) continue;
        add(c->name, c);
        for (const Class* side :
             {static_cast<const Class*>(c), static_cast<const Class*>(c->meta())})
            for (const Message& m : messagesOf(side).list)
                messages.insert(m.name);
    }
    for (ProgramModule_c* module : allModules()) {
        for (Type_c* type : *module->types) {
            id handle = type->typeID ? *type->typeID : nullptr;
            if (handle && type->isCreatable() && isClassRecord(handle))
                add(type->getName(), handle);
        }
        for (Symbol_c* symbol : *module->symbols)
            add(symbol->getName(), symbol);
    }
    const std::pair<const char*, id> globals[] = {
        {"arguments", arguments},
        {"archiver", archiver},
        {"probeLibrary", probeLibrary},
        {"defaultRandomGenerator", defaultRandomGenerator},
        {"defaultUniformIntegerDist", defaultUniformIntegerDist},
        {"defaultUniformUnsignedDist", defaultUniformUnsignedDist},
        {"defaultUniformDoubleDist", defaultUniformDoubleDist},
    };
    for (const auto& [name, object] : globals)
        if (object) add(name, object);
    allMessageNames.assign(messages.begin(), messages.end());
}

// What the run keeps for its whole length (symbols, start-up zones and
// objects), as it was at start-up: an input that frees, retypes or renames
// one is reported at once, as a finding of its own, rather than by a later
// input that happens to use it.
struct Kept {
    id object;
    uint64_t identity;
    Class* isa;
    std::string name;
};
std::vector<Kept> kept;

void recordKept() {
    auto add = [](id object, const char* name) {
        if (object) kept.push_back({object, liveIdentity(object), object->isa, name ? name : ""});
    };
    for (ProgramModule_c* module : allModules())
        for (Symbol_c* symbol : *module->symbols)
            add(symbol, symbol->getName());
    const id startUp[] = {globalZone,
                          internalZone,
                          scratchZone,
                          arguments,
                          archiver,
                          probeLibrary,
                          defaultRandomGenerator,
                          defaultUniformIntegerDist,
                          defaultUniformUnsignedDist,
                          defaultUniformDoubleDist,
                          defaultSyncScheduleType,
                          activityRefsType};
    for (id object : startUp)
        add(object, nullptr);
}

void checkKept() {
    for (const Kept& k : kept) {
        const char* what = nullptr;
        if (!isSameLiveObject(k.object, k.identity))
            what = "was freed";
        else if (k.object->isa != k.isa)
            what = "changed its class";
        else if (auto* symbol = dynamic_cast<Symbol_c*>(k.object);
                 symbol && (!symbol->getName() || k.name != symbol->getName()))
            what = "lost its name";
        if (what) {
            std::fprintf(stderr, "script_bridge_fuzzer: start-up object %p (%s) %s\n",
                         static_cast<void*>(k.object), k.name.c_str(), what);
            std::abort();
        }
    }
}

// What an input may leave for the next one is taken back after it, so that
// a finding replays from its own file: the files it wrote in the home
// (the archive), what it put in the start-up archiver (objects under keys,
// clients), the default generator's state.
std::string homeDirectory;
std::vector<id> clientsAtStart;

void recordStartState() {
    archiver->instances->forEachMember([](id o) { clientsAtStart.push_back(o); });
    archiver->classes->forEachMember([](id c) { clientsAtStart.push_back(c); });
}

// The keys an input put in itself went with its zone; others may be any
// object, which leaves the map without being dropped.
void clearMap(Map_c* map) {
    map->removeDroppedKeys();
    std::vector<id> keys;
    map->entries()->forEachMember(
        [&](id e) { keys.push_back(reinterpret_cast<MapEntry*>(e)->key); });
    for (id key : keys) {
        if (auto* text = dynamic_cast<String_c*>(key))
            Application::removeAt(map, std::string(text->getC()).c_str());
        else
            map->removeKey(key);
    }
}

void resetStartState() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(homeDirectory, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    std::vector<id> clients;
    archiver->instances->forEachMember([&](id o) { clients.push_back(o); });
    archiver->classes->forEachMember([&](id c) { clients.push_back(c); });
    for (id client : clients)
        if (std::find(clientsAtStart.begin(), clientsAtStart.end(), client) == clientsAtStart.end())
            archiver->unregisterClient(client);
    archiver->applicationMap->entries()->forEachMember([](id e) {
        auto* app = static_cast<Application*>(reinterpret_cast<MapEntry*>(e)->member);
        clearMap(app->getDeepMap());
        clearMap(app->getShallowMap());
    });
    defaultRandomGenerator->setStateFromSeed(defaultRandomGenerator->getInitialSeed());
}

void writeDictionary(const char* path) {
    FILE* out = std::fopen(path, "w");
    if (!out) std::exit(1);
    std::fputs("# Names the script bridge fuzzer knows (written by the fuzzer with "
               "COHORT_FUZZ_WRITE_DICT).\n",
               out);
    auto entry = [&](const std::string& word) {
        std::fputc('"', out);
        for (unsigned char c : word) {
            if (c < ' ' || c >= 0x7f)
                std::fprintf(out, "\\x%02X", c);
            else {
                if (c == '"' || c == '\\') std::fputc('\\', out);
                std::fputc(c, out);
            }
        }
        std::fputs("\"\n", out);
    };
    for (const char* word : {"z", "$0", "$1", "$2", "$3", "nil", "\n", " "})
        entry(word);
    for (const auto& [name, object] : namedReceivers)
        entry(name);
    for (const std::string& name : allMessageNames)
        entry(name);
    std::fclose(out);
    std::exit(0);
}

// One input's state: its zone, the objects its sends answered.
struct Run {
    Zone_c* zone;
    std::string zoneName;
    std::vector<std::string> answered;

    // The Tcl word and object a receiver or object argument word stands for.
    std::pair<std::string, id> object(std::string_view word, bool receiver) {
        if (word == "z") return {zoneName, zone};
        if (word == "nil") return {"nil", nullptr};
        if (word.size() > 1 && word[0] == '$') {
            if (answered.empty()) return {zoneName, zone};
            size_t n = std::strtoul(std::string(word.substr(1)).c_str(), nullptr, 10);
            const std::string& name = answered[n % answered.size()];
            return {name, objectForTclName(name.c_str())};
        }
        if (auto at = receiverByName.find(std::string(word)); at != receiverByName.end())
            return namedReceivers[at->second];
        // Senders reach any named receiver; arguments mostly the input's own.
        size_t choices = namedReceivers.size() + answered.size() + 2;
        size_t pick = hashOf(word) % choices;
        if (pick == 0 || (!receiver && pick == 1)) return {zoneName, zone};
        if (pick == 1) return {"nil", nullptr};
        pick -= 2;
        if (pick < answered.size()) {
            const std::string& name = answered[pick];
            return {name, objectForTclName(name.c_str())};
        }
        return namedReceivers[pick - answered.size()];
    }

    // The argument word of type `type` that `word` stands for.
    std::string argument(std::string_view word, const std::string& type) {
        size_t at = type.find_first_not_of("rnNoORV");
        char code = at == std::string::npos ? 'v' : type[at];
        if (code == '@' || code == '#') return object(word, false).first;
        if (code == ':') {
            std::string text(word);
            for (const std::string& name : allMessageNames)
                if (name == text) return text;
            return allMessageNames[hashOf(word) % allMessageNames.size()];
        }
        return std::string(word);
    }

    void send(const std::vector<std::string_view>& words) {
        auto [receiverWord, receiver] = object(words[0], true);
        if (receiver && !isClassRecord(receiver) && !isLiveObject(receiver)) return;
        const Class* receiverClass =
            !receiver ? nullptr
                      : (isClassRecord(receiver) ? static_cast<Class*>(receiver)->meta()
                                                 : receiver->getClass());
        const Messages& messages = receiverClass ? messagesOf(receiverClass) : messagesOf(nullptr);
        if (messages.list.empty()) return;
        std::string_view messageWord = words.size() > 1 ? words[1] : std::string_view{};
        auto named = messages.byName.find(std::string(messageWord));
        const Message& m = named != messages.byName.end()
                               ? messages.list[named->second]
                               : messages.list[hashOf(messageWord) % messages.list.size()];

        // The command: the bridge's entry, the receiver, then each keyword
        // with its argument.
        std::vector<Tcl_Obj*> objv;
        auto push = [&](std::string_view text) {
            objv.push_back(Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
            Tcl_IncrRefCount(objv.back());
        };
        push("tclBridge_msg_send");
        push(receiverWord);
        const std::vector<std::string>& types = m.method->argTypes;
        if (types.empty()) push(m.name);
        size_t start = 0;
        for (size_t i = 0; i < types.size(); ++i) {
            size_t colon = m.name.find(':', start);
            if (colon == std::string::npos) break;
            push(std::string_view(m.name).substr(start, colon + 1 - start));
            push(argument(i + 2 < words.size() ? words[i + 2] : std::string_view{}, types[i]));
            start = colon + 1;
        }
        Tcl_Interp* interp = shell->interp();
        if (trace) {
            for (Tcl_Obj* o : objv)
                std::fprintf(stderr, "%s ", Tcl_GetString(o));
            std::fputc('\n', stderr);
        }
        int code =
            Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
        for (Tcl_Obj* o : objv)
            Tcl_DecrRefCount(o);
        if (trace)
            std::fprintf(stderr, "  %s %.200s\n", code == TCL_OK ? "->" : "refused:",
                         Tcl_GetStringResult(interp));
        if (code != TCL_OK) return;
        std::string result = Tcl_GetStringResult(interp);
        id made = objectForTclName(result.c_str());
        if (made && made != notAnObject() && !isClassRecord(made) && !isStartUpZone(made) &&
            answered.size() < 64)
            answered.push_back(result);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A home of its own: the archiver loads and saves there, and an input
    // that saves must not change what the next run (or the user) starts with.
    static char home[] = "/tmp/cohort-fuzz-home-XXXXXX";
    if (!mkdtemp(home)) std::abort();
    setenv("HOME", home, 1);
    homeDirectory = home;
    // The arguments object keeps the vector (a send may parse it again).
    static const char* self[] = {(*argc > 0 ? (*argv)[0] : "script_bridge_fuzzer"), nullptr};
    toolkitInitAppBatch(1, self, COHORT_VERSION, nullptr);
    shell = TclInterp::make();
    shell->initWithArgc_argv(1, self);
    registerToolkitNames(shell);
    collectVocabulary();
    recordKept();
    recordStartState();
    trace = std::getenv("COHORT_FUZZ_TRACE") != nullptr;
    if (const char* path = std::getenv("COHORT_FUZZ_WRITE_DICT")) writeDictionary(path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Run run;
    run.zone = static_cast<Zone_c*>(CreateDrop_s::create(static_cast<Class*>(Zone), globalZone));
    run.zoneName = objectTclName(run.zone);
    unsigned sends = 0;
    for (size_t start = 0; start < text.size() && sends < 48;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string_view> words;
        for (size_t at = 0; at < line.size();) {
            size_t blank = line.find(' ', at);
            if (blank == std::string_view::npos) blank = line.size();
            if (blank > at) words.push_back(line.substr(at, blank - at));
            at = blank + 1;
        }
        if (words.empty()) continue;
        run.send(words);
        ++sends;
    }
    // Activities live outside the zone and hold its plans: they go first.
    // Objects of the general heap (made by alloc or a class's new...) are
    // freed. A send may have dropped the zone already; a zone that still
    // refuses is left (a script may keep an activity it was never answered).
    for (auto at = run.answered.rbegin(); at != run.answered.rend(); ++at) {
        id object = objectForTclName(at->c_str());
        if (object == notAnObject() || !object || isClassRecord(object) || object == shell ||
            !isLiveObject(object) || isPermanent(object))
            continue;
        if (object->isKindOf(Activity_c::classRecord()))
            callFromText([&] { static_cast<Activity_c*>(object)->drop(); }, nullptr);
        else if (!dynamic_cast<Object_s*>(object))
            callFromText([&] { object->free(); }, nullptr);
    }
    if (isLiveObject(run.zone)) callFromText([&] { run.zone->drop(); }, nullptr);
    Tcl_ResetResult(shell->interp());
    checkKept();
    resetStartState();
    return 0;
}
