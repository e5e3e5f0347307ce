#include "archive/Archiver.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/Application.h"
#include "archive/InputStream.h"
#include "collections/ArchiveExpressions.h"
#include "collections/CollectionsModule.h"
#include "collections/LispIn.h"
#include "collections/List.h"
#include "collections/Map.h"
#include "collections/String.h"
#include "collections/TypePredicates.h"
#include "defobj/ArchiveError.h"
#include "defobj/Arguments.h"
#include "defobj/ClassBuilder.h"
#include "defobj/HDF5.h"
#include "defobj/LispOut.h"
#include "defobj/Module.h"
#include "defobj/OwnedParts.h"
#include "defobj/ReadableFile.h"
#include "defobj/TextCall.h"

namespace cohort {

Archiver_c* archiver = nullptr;
id hdf5Archiver = nullptr;

COHORT_DEFINE_CLASS(Archiver_c) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&Archiver_c::createBegin>("createBegin:");
    c.creating();
    c.method<&Archiver_c::setInhibitLoadFlag>("setInhibitLoadFlag:");
    c.method<&Archiver_c::setPath>("setPath:");
    c.method<&Archiver_c::setHDF5Flag>("setHDF5Flag:");
    c.method<&Archiver_c::setDefaultLispPath>("setDefaultLispPath");
    c.method<&Archiver_c::setDefaultHDF5Path>("setDefaultHDF5Path");
    c.method<&Archiver_c::createEnd>("createEnd");
    c.using_();
    c.method<&Archiver_c::getPath>("getPath");
    c.method<&Archiver_c::getApplication>("getApplication");
    c.method<&Archiver_c::registerClient>("registerClient:");
    c.method<&Archiver_c::unregisterClient>("unregisterClient:");
    c.method<&Archiver_c::putDeep_object>("putDeep:object:");
    c.method<&Archiver_c::putShallow_object>("putShallow:object:");
    c.method<&Archiver_c::getObject>("getObject:");
    c.method<&Archiver_c::countObjects>("countObjects:");
    c.method<&Archiver_c::updateArchiver>("updateArchiver");
    c.method<&Archiver_c::save>("save");
    c.method<&Archiver_c::mapAllocations>("mapAllocations:");
    c.ivar<&Archiver_c::currentApplicationKey>("currentApplicationKey");
    c.ivar<&Archiver_c::applicationMap>("applicationMap");
    c.ivar<&Archiver_c::hdf5Flag>("hdf5Flag");
    c.ivar<&Archiver_c::inhibitLoadFlag>("inhibitLoadFlag");
    c.ivar<&Archiver_c::path>("path");
    c.ivar<&Archiver_c::classes>("classes");
    c.ivar<&Archiver_c::instances>("instances");
}

namespace {

String_c* makeString(id zone, const char* text) {
    return static_cast<String_c*>(
        String_c::create_setC(creationClass(String_c::classRecord()), zone, text));
}

const char* textOf(id string) {
    return static_cast<String_c*>(string)->getC();
}
const char* nameOf(id object) {
    return object ? object->name() : "nil";
}

// The tables are readable from text (getDeepMap, probes), so a script may
// have put anything there, and dropped it since: what is read back is
// checked before use.
Application* applicationIn(id member) {
    auto* app = member && isLiveObject(member) ? dynamic_cast<Application*>(member) : nullptr;
    // One a script began and never finished has no maps.
    return app && app->deepMap && app->shallowMap ? app : nullptr;
}
bool isStringKey(id key) {
    return key && isLiveObject(key) && stringp(key);
}

// The application under `key` in `map`, or null.
Application* applicationAt(Map_c* map, id key) {
    map->removeDroppedKeys();
    id found = map->at(key);
    if (!found) return nullptr;
    Application* app = applicationIn(found);
    if (!app)
        RAISE(InvalidArgument,
              "> the archiver's application map holds %s under `%s', not an application\n",
              isLiveObject(found) ? found->name() : "a dropped object", textOf(key));
    return app;
}

} // namespace

// ---- Creating ------------------------------------------------------------------------

id Archiver_c::createBegin(Class* type, id aZone) {
    auto* a = static_cast<Archiver_c*>(CreateDrop_s::createBegin(type, aZone));
    a->makeTables();
    return a;
}

void Archiver_c::makeTables() {
    if (applicationMap) return;
    Zone_c* zone = getZone();
    applicationMap =
        static_cast<Map_c*>(CreateDrop_s::create(creationClass(Map_c::classRecord()), zone));
    classes = static_cast<List_any*>(CreateDrop_s::create(static_cast<Class*>(List), zone));
    instances = static_cast<List_any*>(CreateDrop_s::create(static_cast<Class*>(List), zone));
    // Scripts may read these, not drop them under the archiver.
    keepAsPart(applicationMap);
    keepAsPart(classes);
    keepAsPart(instances);
    zbits |= ZoneBitAllocations;
}

void Archiver_c::setPath(const char* aPath) {
    if (path) getZone()->freeBlock_blockSize(path, std::strlen(path) + 1);
    path = nullptr;
    if (!aPath) return;
    size_t n = std::strlen(aPath) + 1;
    path = static_cast<char*>(getZone()->allocBlock(n));
    std::memcpy(path, aPath, n);
    // Also on an archiver begun without its own createBegin: (customizeBegin:).
    zbits |= ZoneBitAllocations;
}

// Only an archiver still being created is copied: its tables are empty, so
// the copy's are new empty ones.
void Archiver_c::ownCopiedParts() {
    if (path) {
        const char* shared = path;
        path = nullptr;
        setPath(shared);
    }
    if (applicationMap) {
        applicationMap = nullptr;
        classes = instances = nullptr;
        makeTables();
    }
    if (currentApplicationKey) {
        currentApplicationKey = makeString(getZone(), currentApplicationKey->getC());
        keepAsPart(currentApplicationKey);
    }
}

void Archiver_c::setDefaultLispPath() {
    const char* home = std::getenv("HOME");
    setPath(home ? (std::string(home) + "/.cohortArchiver").c_str() : nullptr);
    hdf5Flag = false;
}

void Archiver_c::setDefaultHDF5Path() {
    const char* home = std::getenv("HOME");
    setPath(home ? (std::string(home) + "/cohortArchiver.hdf").c_str() : nullptr);
    hdf5Flag = true;
}

id Archiver_c::createEnd() {
    if (isCustomizing()) {
        // Every archiver made from this prototype is a copy that completes
        // itself: its own key, tables and loaded file.
        _setCreateByMessage_toCopy(MSG("createEnd"), this);
        return this;
    }
    const char* appName = arguments ? arguments->getAppName() : nullptr;
    const char* mode = arguments ? arguments->getAppModeString() : nullptr;
    std::string key = std::string(appName ? appName : "cohort") + "/" + (mode ? mode : "default");
    makeTables();
    currentApplicationKey = makeString(getZone(), key.c_str());
    keepAsPart(currentApplicationKey); // probes show it; text may not drop it
    CreateDrop_s::createEnd();
    if (inhibitLoadFlag || !path) return this;
    if (hdf5Flag) {
        if (access(path, R_OK) == 0) hdf5NotAvailable();
        return this;
    }
    // A directory, a device or a pipe is no archive: reading one could
    // block or never end (/dev/zero).
    bool notRegular;
    FILE* file = openForReading(path, "r", &notRegular);
    if (notRegular)
        RAISE(WarningMessage, "> archive %s is not a regular file: nothing is loaded from it\n",
              path);
    if (!file) return this; // no archive yet
    // The file and the expressions go also when an error from text ends
    // the load.
    struct Reading {
        FILE* file;
        Zone_c* zone = nullptr;
        ~Reading() {
            if (zone) zone->drop();
            std::fclose(file);
        }
    } reading{file};
    std::optional<ArchiveSourceScope> source(std::in_place, path);
    auto load = [&] {
        reading.zone = static_cast<Zone_c*>(
            CreateDrop_s::create(static_cast<Class*>(Zone), fullZoneOf(scratchZone)));
        auto* stream = static_cast<InputStream_c*>(InputStream_c::create_setFileStream(
            creationClass(InputStream_c::classRecord()), reading.zone, file));
        lispLoadArchiver(stream->getExpr());
    };
    if (!warnOnBadFileFlag) {
        load();
        return this;
    }
    // One bad file in the home directory must not stop every start of every
    // program: the run goes on without it, and the file stays as it is.
    std::string report;
    if (callFromText(load, &report)) return this;
    std::string place = archiveSourcePlace();
    source.reset();
    forgetLoaded();
    unreadFileFlag = true;
    std::string reason;
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find('\n', at);
        end = end == std::string::npos ? report.size() : end + 1;
        if (report.compare(at, 4, "*** ") != 0 && report.compare(at, 5, "> in ") != 0 &&
            end > at + 1) {
            if (report[at] != '>') reason += "> ";
            reason.append(report, at, end - at);
        }
        at = end;
    }
    if (!reason.empty() && reason.back() != '\n') reason += '\n';
    RAISE(WarningMessage,
          "> %s cannot be read; this run goes on without it:\n%s"
          "> the file is left as it is (a save keeps its text next to it, in %s.unread)\n",
          place.c_str(), reason.c_str(), path);
    return this;
}

void Archiver_c::forgetLoaded() {
    std::vector<std::pair<id, id>> loaded;
    applicationMap->entries()->forEachMember([&](id e) {
        auto* entry = reinterpret_cast<MapEntry*>(e);
        loaded.emplace_back(entry->key, entry->member);
    });
    Zone_c* zone = getZone();
    for (auto [key, member] : loaded) {
        applicationMap->removeKey(key);
        if (releasePartOf(applicationMap, key)) static_cast<Object_s*>(key)->drop();
        Application* app = applicationIn(member);
        if (app && isKeptPart(app) && app->getZone() == zone) {
            releasePart(app);
            app->drop();
        }
    }
}

void Archiver_c::keepUnreadFile(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0 || st.st_size == 0) return;
    // link() never replaces a file: the first free name is taken.
    std::string kept = target + ".unread";
    for (int n = 2; link(target.c_str(), kept.c_str()) != 0; ++n) {
        if (errno != EEXIST || n > 1000)
            RAISE(SaveError,
                  "> could not keep the unread archive %s aside (%s): it is not overwritten\n",
                  target.c_str(), std::strerror(errno));
        kept = target + ".unread-" + std::to_string(n);
    }
    RAISE(WarningMessage, "> the archive %s that this run could not read is kept in %s\n",
          target.c_str(), kept.c_str());
}

// ---- Loading ---------------------------------------------------------------------------

namespace {

// The items of a "(list ...)" expression after the word list.
std::vector<id> pairListItems(id expression) {
    if (!listp(expression)) archiveError("argument to processPairs not a list");
    std::vector<id> items;
    static_cast<List_any*>(expression)->forEachMember([&](id m) { items.push_back(m); });
    if (items.empty() || !listWordp(items[0]))
        archiveError("first string in processPairs not \"list\"");
    items.erase(items.begin());
    for (id item : items)
        if (!pairp(item)) archiveError("Expecting a pair object");
    return items;
}

// The key of a pair: a string, or a two-word list joined with "/".
std::string pairKey(ArchiverPair_c* pair) {
    id car = pair->getCar();
    if (listp(car) && static_cast<List_any*>(car)->count == 2) {
        id first = static_cast<List_any*>(car)->getFirst();
        id second = static_cast<List_any*>(car)->getLast();
        if (!stringp(first)) archiveError("first pair item not a string (%s)", nameOf(first));
        if (!stringp(second)) archiveError("second pair item not a string (%s)", nameOf(second));
        return std::string(textOf(first)) + "/" + textOf(second);
    }
    if (!stringp(car)) archiveError("key not a string");
    return textOf(car);
}

void warnEntryLeftOut(const std::string& key, const std::string& appKey,
                      const std::string& report) {
    // The error's own lines, without its event and function lines.
    std::string reason;
    size_t at = 0;
    while (at < report.size()) {
        size_t end = report.find('\n', at);
        end = end == std::string::npos ? report.size() : end + 1;
        if (report.compare(at, 4, "*** ") != 0) reason.append(report, at, end - at);
        at = end;
    }
    if (!reason.empty() && reason.back() != '\n') reason += '\n';
    RAISE(WarningMessage,
          "> %s: the object under `%s' of %s cannot be loaded; it is left out of this "
          "run (a save writes it back as it was read):\n%s",
          archiveSourcePlace().c_str(), key.c_str(), appKey.c_str(), reason.c_str());
}

} // namespace

void Archiver_c::lispLoadArchiver(id expression) {
    if (!listp(expression)) archiveError("argument to Archiver lispIn not a list");
    auto* list = static_cast<List_any*>(expression);
    id function = list->count ? list->getFirst() : nullptr;
    if (!stringp(function)) archiveError("Archiver function not a string");
    if (std::strcmp(textOf(function), "archiver") != 0)
        archiveError("Archiver function name incorrect: [%s]", textOf(function));
    id applications = list->count > 1 ? list->atOffset(1) : nullptr;
    for (id item : pairListItems(applications)) {
        auto* appPair = static_cast<ArchiverPair_c*>(item);
        std::string appKey = pairKey(appPair);
        noteBuildingExpression(appPair);
        String_c* probe = makeString(scratchZone, appKey.c_str());
        Application* app = applicationAt(applicationMap, probe);
        probe->drop();
        if (!app) {
            app = static_cast<Application*>(
                CreateDrop_s::createBegin(creationClass(Application::classRecord()), getZone()));
            app->setName(appKey.c_str());
            app->createEnd();
            keepAsPart(app);
            insertApplication(appKey.c_str(), app);
        }
        for (id objectItem : pairListItems(appPair->getCdr())) {
            auto* objectPair = static_cast<ArchiverPair_c*>(objectItem);
            std::string key = pairKey(objectPair);
            noteBuildingExpression(objectPair);
            if (Application::objectAt(app->deepMap, key.c_str()) || app->leftOutText(key.c_str()))
                archiveError("Duplicate object key `%s'", key.c_str());
            // An entry that cannot be built (a type no archive builds, a
            // variable its class lacks, a class another program made) is
            // left out with a warning: one entry must not stop every later
            // start of every program. Its text is kept for the next save.
            id object = nullptr;
            std::string report;
            if (!callFromText([&] { object = cohort::lispIn(getZone(), objectPair->getCdr()); },
                              &report)) {
                warnEntryLeftOut(key, appKey, report);
                app->keepLeftOut(key.c_str(), objectPair->getCdr());
                continue;
            }
            Application::putAt(app->deepMap, key.c_str(), object);
        }
    }
}

// ---- Using -----------------------------------------------------------------------------

void Archiver_c::insertApplication(const char* key, Application* app) {
    // The map's key is the archiver's own: text may read it, not drop it.
    String_c* stored = makeString(getZone(), key);
    keepAsPartOf(applicationMap, stored);
    applicationMap->at_insert(stored, app);
}

Application* Archiver_c::getApplication() {
    Application* app = applicationAt(applicationMap, currentApplicationKey);
    if (app) return app;
    app = static_cast<Application*>(
        CreateDrop_s::createBegin(creationClass(Application::classRecord()), getZone()));
    app->setName(currentApplicationKey->getC());
    app->createEnd();
    keepAsPart(app);
    insertApplication(currentApplicationKey->getC(), app);
    return app;
}

void Archiver_c::registerClient(id anObject) {
    if (!anObject) RAISE(InvalidArgument, "> argument is nil\n");
    List_any* list = isClassRecord(anObject) ? classes : instances;
    if (!list->contains(anObject)) list->addLast(anObject);
}

void Archiver_c::unregisterClient(id anObject) {
    if (!anObject) return;
    (isClassRecord(anObject) ? classes : instances)->remove(anObject);
}

void Archiver_c::putDeep_object(const char* key, id anObject) {
    Application* app = getApplication();
    Application::putAt(app->deepMap, key, anObject);
    Application::removeAt(app->shallowMap, key);
}

void Archiver_c::putShallow_object(const char* key, id anObject) {
    Application* app = getApplication();
    Application::putAt(app->shallowMap, key, anObject);
    Application::removeAt(app->deepMap, key);
}

id Archiver_c::getObject(const char* key) {
    Application* app = getApplication();
    id found = Application::objectAt(app->deepMap, key);
    if (!found) found = Application::objectAt(app->shallowMap, key);
    // An object put here and dropped since is gone, not answered.
    return found && isLiveObject(found) ? found : nullptr;
}

void Archiver_c::forgetDroppedKeys() {
    applicationMap->removeDroppedKeys();
    applicationMap->entries()->forEachMember([](id e) {
        if (Application* app = applicationIn(reinterpret_cast<MapEntry*>(e)->member)) {
            app->deepMap->removeDroppedKeys();
            app->shallowMap->removeDroppedKeys();
        }
    });
}

unsigned Archiver_c::countLeftOut() {
    unsigned n = 0;
    applicationMap->entries()->forEachMember([&](id e) {
        Application* app = applicationIn(reinterpret_cast<MapEntry*>(e)->member);
        if (app && app->leftOutMap) n += app->leftOutMap->count;
    });
    return n;
}

unsigned Archiver_c::countObjects(bool deepFlag) {
    forgetDroppedKeys();
    unsigned n = 0;
    applicationMap->entries()->forEachMember([&](id e) {
        if (Application* app = applicationIn(reinterpret_cast<MapEntry*>(e)->member))
            n += (deepFlag ? app->deepMap : app->shallowMap)->count;
    });
    return n;
}

void Archiver_c::updateArchiver() {
    // Clients may register or unregister others while they store themselves.
    std::vector<id> clients;
    classes->forEachMember([&](id c) { clients.push_back(c); });
    for (id c : clients)
        c->perform_with(MSG("updateArchiver:"), this);
    clients.clear();
    instances->forEachMember([&](id o) { clients.push_back(o); });
    // A client dropped without unregistering (a script's object, gone with
    // its zone) is let go instead of being sent to.
    for (id o : clients)
        if (!isLiveObject(o)) instances->remove(o);
    for (id o : clients)
        if (isLiveObject(o)) o->perform_with(MSG("updateArchiver:"), this);
}

// ---- Writing ---------------------------------------------------------------------------

void Archiver_c::lispOutArchiver(id stream) {
    forgetDroppedKeys();
    catC(stream, "(archiver\n  (list");
    applicationMap->entries()->forEachMember([&](id e) {
        auto* entry = reinterpret_cast<MapEntry*>(e);
        auto* app = applicationIn(entry->member);
        if (!app || !isStringKey(entry->key))
            RAISE(SaveError, "> the archiver's application map holds an entry that is not an "
                             "application under a string key: it cannot be saved\n");
        std::string key = textOf(entry->key);
        size_t slash = key.find('/');
        catC(stream, "\n    (cons '");
        if (slash == std::string::npos) {
            // A one-word key read from a file goes back as it came.
            lispOutWord(stream, key.c_str());
        } else {
            catC(stream, "(");
            lispOutWord(stream, key.substr(0, slash).c_str());
            catC(stream, " ");
            lispOutWord(stream, key.substr(slash + 1).c_str());
            catC(stream, ")");
        }
        catC(stream, "\n      (list");
        for (Map_c* map : {app->shallowMap, app->deepMap}) {
            bool deep = map == app->deepMap;
            map->entries()->forEachMember([&](id o) {
                auto* object = reinterpret_cast<MapEntry*>(o);
                id value = object->member;
                // One dropped since it was put is gone: no entry (nil would
                // not load back).
                if (!value || !isLiveObject(value)) return;
                if (!isStringKey(object->key))
                    RAISE(SaveError,
                          "> application %s holds an entry whose key is not a string: it "
                          "cannot be saved\n",
                          app->getName());
                if (isClassRecord(value) && !isArchivedClass(value))
                    RAISE(SaveError,
                          "> the class %s stored under `%s' cannot be saved: an archive "
                          "cannot build it back\n",
                          static_cast<Class*>(value)->name, textOf(object->key));
                catC(stream, "\n        (cons '");
                lispOutWord(stream, textOf(object->key));
                catC(stream, "\n          ");
                if (isArchivedClass(value))
                    lispOutClass(static_cast<Class*>(value), stream);
                else
                    value->perform_with(deep ? MSG("lispOutDeep:") : MSG("lispOutShallow:"),
                                        stream);
                catC(stream, ")");
            });
        }
        // Entries this run could not build go back as read, but for those
        // the program has stored anew.
        if (app->leftOutMap)
            app->leftOutMap->entries()->forEachMember([&](id o) {
                auto* entry = reinterpret_cast<MapEntry*>(o);
                const char* key = textOf(entry->key);
                if (Application::objectAt(app->deepMap, key) ||
                    Application::objectAt(app->shallowMap, key))
                    return;
                catC(stream, "\n        (cons '");
                lispOutWord(stream, key);
                catC(stream, "\n          ");
                catC(stream, textOf(entry->member));
                catC(stream, ")");
            });
        catC(stream, "))");
    });
    catC(stream, "))\n");
}

namespace {

// The file the archive replaces: through a symbolic link to its target.
std::string targetOf(const char* path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved)) return resolved;
    return path;
}

// A save under way: the archive's text in memory, then the new file until
// it replaces the old one. A save that an error ends (from text: unwound)
// releases them and leaves no file behind.
struct PendingArchive {
    char* text = nullptr;
    size_t size = 0;
    FILE* memory = nullptr;
    Object_s* stream = nullptr;
    std::string temporary;
    int fd = -1;
    PendingArchive() = default;
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;
    ~PendingArchive() {
        if (stream) stream->drop();
        if (memory) std::fclose(memory);
        std::free(text);
        if (fd >= 0) close(fd);
        if (!temporary.empty()) unlink(temporary.c_str());
    }
};

bool writeAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// The whole archive is written to memory first, so that an object that
// cannot be written (or that an archive could not build back) ends the
// save before any file is made, even when the error ends the program. The
// text then goes to a new file beside the old one, flushed to the disk and
// only then renamed over it: the old archive stays as it was until then.
void Archiver_c::save() {
    updateArchiver();
    if (hdf5Flag) {
        if (countObjects(true) + countObjects(false) > 0) hdf5NotAvailable();
        return;
    }
    if (!path) RAISE(SaveError, "Cannot open lisp archive %s", "(null)");
    PendingArchive pending;
    pending.memory = open_memstream(&pending.text, &pending.size);
    if (!pending.memory)
        RAISE(SaveError, "> could not write lisp archive %s: %s\n", path, std::strerror(errno));
    pending.stream = static_cast<Object_s*>(OutputStream_c::create_setFileStream(
        creationClass(OutputStream_c::classRecord()), scratchZone, pending.memory));
    {
        ArchiveSaveScope saving;
        lispOutArchiver(pending.stream);
    }
    pending.stream->drop();
    pending.stream = nullptr;
    FILE* memory = pending.memory;
    pending.memory = nullptr;
    if (std::fclose(memory) != 0)
        RAISE(SaveError, "> could not write lisp archive %s: %s\n", path, std::strerror(errno));

    std::string target = targetOf(path);
    // Only a file is replaced: never a device (/dev/null), a pipe or a
    // directory.
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        RAISE(SaveError, "> %s is not a regular file: the archive is not written there\n",
              target.c_str());
    if (exists && unreadFileFlag) keepUnreadFile(target);
    std::string& temporary = pending.temporary;
    temporary = target + ".XXXXXX";
    pending.fd = mkstemp(temporary.data());
    if (pending.fd < 0) {
        temporary.clear();
        RAISE(SaveError, "Cannot open lisp archive %s", path);
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(pending.fd, mode);
    bool written = writeAll(pending.fd, pending.text, pending.size) && fsync(pending.fd) == 0;
    int error = errno;
    written = close(pending.fd) == 0 && written;
    pending.fd = -1;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        if (written) error = errno;
        RAISE(SaveError, "> could not write lisp archive %s: %s\n", path, std::strerror(error));
    }
    temporary.clear(); // it is the archive now
    unreadFileFlag = false;
}

void Archiver_c::mapAllocations(MapAllocations* record) {
    record->zone = getZone();
    if (path) mapBlock(record, path, std::strlen(path) + 1);
    path = nullptr;
    // Parts dropped before their owner (earlier in their zone's drop) are
    // not read.
    if (applicationMap && isLiveObject(applicationMap)) {
        Map_c* map = applicationMap;
        applicationMap = nullptr;
        // Only the keys and applications this archiver made: a script may
        // have put others' objects in the map.
        Zone_c* zone = getZone();
        map->entries()->forEachMember([map, zone](id e) {
            auto* entry = reinterpret_cast<MapEntry*>(e);
            if (releasePartOf(map, entry->key) && isLiveObject(entry->key))
                static_cast<Object_s*>(entry->key)->drop();
            Application* app = applicationIn(entry->member);
            if (app && isKeptPart(app) && app->getZone() == zone) {
                releasePart(app);
                app->drop();
            }
        });
        releasePart(map);
        map->drop();
    }
    releasePart(applicationMap);
    applicationMap = nullptr;
    for (List_any** list : {&classes, &instances}) {
        releasePart(*list);
        if (*list && isLiveObject(*list)) (*list)->drop();
        *list = nullptr;
    }
    releasePart(currentApplicationKey);
    if (currentApplicationKey && isLiveObject(currentApplicationKey)) currentApplicationKey->drop();
    currentApplicationKey = nullptr;
}

} // namespace cohort
