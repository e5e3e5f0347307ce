// The archiver: its file format, loading at creation and at start-up, the
// maps of an application, saving safely, and the reports of broken files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveTestSupport.h"
#include "archive/Application.h"
#include "archive/Archiver.h"
#include "archive/InputStream.h"
#include "collections/CollectionsModule.h"
#include "collections/LispIn.h"
#include "collections/List.h"
#include "collections/Map.h"
#include "collections/String.h"
#include "defobj/Module.h"
#include "defobj/TextCall.h"
#include "simtools/toolkitInit.h"

using namespace cohort;
using test::Params;

namespace {

class ArchiverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureFoundation();
        path = dir.file("archive");
    }
    void TearDown() override {
        for (Archiver_c* a : made)
            a->drop();
    }

    Archiver_c* make(bool inhibit = false) {
        auto* a = static_cast<Archiver_c*>(
            Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), globalZone));
        a->setPath(path.c_str());
        a->setInhibitLoadFlag(inhibit);
        made.push_back(static_cast<Archiver_c*>(a->createEnd()));
        return made.back();
    }
    Params* params(int count) {
        auto* p = create<Params>(globalZone);
        p->count = count;
        return p;
    }

    test::TempDir dir;
    std::string path;
    std::vector<Archiver_c*> made;
};

using ArchiverDeathTest = ArchiverTest;

// The archive's classes are registered by a module of their own, after the
// collections they are built on; the handles models use are the same.
TEST_F(ArchiverTest, TheArchiveModuleRegistersTheArchiveClasses) {
    ASSERT_TRUE(archiveModule && archiveModule->registered);
    EXPECT_STREQ(archiveModule->name, "archive");
    ASSERT_TRUE(collectionsModule->registered);
    ProgramModule_c* archiveRecord = Archiver_c::classRecord()->owner;
    ASSERT_NE(archiveRecord, nullptr);
    EXPECT_STREQ(archiveRecord->getName(), "archive");
    for (Class* c : {Application::classRecord(), InputStream_c::classRecord()})
        EXPECT_EQ(c->owner, archiveRecord) << c->name;
    EXPECT_EQ(static_cast<Type_c*>(findType("Archiver"))->getImplementation(),
              Archiver_c::classRecord());
    ASSERT_TRUE(findType("InputStream")->isCreatable());
    EXPECT_STREQ(static_cast<Class*>(InputStream)->name, "InputStream_c.Creating");
    EXPECT_EQ(static_cast<Type_c*>(findType("InputStream"))->getImplementation(),
              InputStream_c::classRecord());
    EXPECT_EQ(make(true)->getClass()->typeImplemented, findType("Archiver"));
}

TEST_F(ArchiverTest, SavingNothingWritesTheFrame) {
    make()->save();
    EXPECT_EQ(test::readFile(path), "(archiver\n  (list))\n");
}

TEST_F(ArchiverTest, SavedObjectsComeBackUnderTheirKeysInTheDeepMap) {
    Archiver_c* a = make();
    Params* p = params(5);
    p->rate = 0.5;
    p->other = params(6);
    a->registerClient(p);
    a->registerClient(p); // once only
    a->putShallow_object("geometry", params(7));
    a->save();
    const std::string file = test::readFile(path);
    const std::string expected =
        "(archiver\n  (list\n    (cons '(cohort default)\n      (list\n        (cons 'geometry\n"
        "          " +
        test::writeObject(a->getObject("geometry"), false) +
        ")\n        (cons 'params\n          " + test::writeObject(p, true) + ")))))\n";
    EXPECT_EQ(file, expected);
    EXPECT_NE(file.find("#:other (make-instance 'Params #:count 6"), std::string::npos);

    Archiver_c* b = make();
    EXPECT_EQ(b->countObjects(true), 2u);
    EXPECT_EQ(b->countObjects(false), 0u);
    auto* back = static_cast<Params*>(b->getObject("params"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rate, 0.5);
    EXPECT_EQ(static_cast<Params*>(back->other)->count, 6);
    EXPECT_EQ(static_cast<Params*>(b->getObject("geometry"))->count, 7);
    EXPECT_EQ(b->getObject("absent"), nullptr);
    // Saved again, the file is the same but for the shallow object, now deep.
    b->save();
    EXPECT_EQ(test::readFile(path).size(), file.size());
}

TEST_F(ArchiverTest, OtherApplicationsKeepTheirSections) {
    const std::string other = "\n    (cons '(zezudod batch)\n      (list\n        (cons 'k\n"
                              "          (make-instance 'Params #:count 1))))";
    test::writeFile(path, "(archiver\n  (list" + other + "))\n");
    Archiver_c* a = make();
    a->putDeep_object("mine", params(2));
    a->save();
    const std::string file = test::readFile(path);
    EXPECT_EQ(file.find("\n    (cons '(cohort default)"), 17u); // key order
    EXPECT_NE(file.find("(cons '(zezudod batch)\n      (list\n        (cons 'k\n          "
                        "(make-instance 'Params #:count 1 "),
              std::string::npos);
}

TEST_F(ArchiverTest, KeysLiveInOneMapOfTheApplication) {
    Archiver_c* a = make();
    Params *x = params(1), *y = params(2);
    a->putDeep_object("k", x);
    a->putShallow_object("k", y);
    EXPECT_EQ(a->countObjects(true), 0u);
    EXPECT_EQ(a->countObjects(false), 1u);
    EXPECT_EQ(a->getObject("k"), y);
    a->putDeep_object("k", x);
    EXPECT_EQ(a->countObjects(true), 1u);
    EXPECT_EQ(a->countObjects(false), 0u);
    EXPECT_EQ(a->getObject("k"), x);
    EXPECT_STREQ(a->getApplication()->getName(), "cohort/default");
}

TEST_F(ArchiverTest, KeysThatAreNotPlainWordsAreQuoted) {
    Archiver_c* a = make();
    for (const char* key : {"nodes", "two words", "42", "say \"x\""})
        a->putDeep_object(key, params(3));
    a->save();
    EXPECT_NE(test::readFile(path).find("(cons '\"two words\""), std::string::npos);
    Archiver_c* b = make();
    for (const char* key : {"nodes", "two words", "42", "say \"x\""})
        EXPECT_NE(b->getObject(key), nullptr) << key;
}

TEST_F(ArchiverTest, SaveReplacesTheFileThroughATemporaryOne) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string target = dir.file("real/archive");
    test::writeFile(target, "(archiver\n  (list))\n");
    std::filesystem::create_symlink(target, path);
    Archiver_c* a = make();
    a->putDeep_object("k", params(4));
    a->save();
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_NE(test::readFile(target).find("'Params #:count 4"), std::string::npos);
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.file("real")))
        files += !e.is_directory();
    EXPECT_EQ(files, 1u); // no temporary file left
}

// Archivers made from a customized one (its copies by customizeCopy:, a
// creator's) each have their own path and tables and load the file; dropped,
// each releases only its own (ASan reports a double drop).
TEST_F(ArchiverTest, CustomizedArchiversMakeIndependentArchivers) {
    test::writeFile(path, "(archiver (list (cons '(cohort default) (list (cons 'k\n"
                          "(make-instance 'Params #:count 3))))))");
    auto* begun = static_cast<Archiver_c*>(
        Archiver_c::classRecord()->perform_with(MSG("customizeBegin:"), globalZone));
    begun->setPath(path.c_str());
    auto* twin = static_cast<Archiver_c*>(begun->customizeCopy(globalZone));
    Object_s* creators[] = {static_cast<Object_s*>(begun->customizeEnd()),
                            static_cast<Object_s*>(twin->customizeEnd())};
    std::vector<Archiver_c*> archivers;
    for (Object_s* creator : creators)
        for (int i = 0; i < 2; ++i)
            archivers.push_back(static_cast<Archiver_c*>(createWith(creator, globalZone)));
    for (Archiver_c* a : archivers) {
        EXPECT_STREQ(a->getPath(), path.c_str());
        auto* p = static_cast<Params*>(a->getObject("k"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->count, 3);
    }
    archivers[0]->putDeep_object("mine", params(1));
    EXPECT_EQ(archivers[1]->getObject("mine"), nullptr);
    for (Archiver_c* a : archivers)
        a->drop();
    for (Object_s* creator : creators)
        creator->drop();

    // The same for an application.
    auto* app = static_cast<Application*>(
        Application::classRecord()->perform_with(MSG("customizeBegin:"), globalZone));
    app->setName("proto");
    auto* appCreator = static_cast<Object_s*>(app->customizeEnd());
    auto* first = static_cast<Application*>(createWith(appCreator, globalZone));
    auto* second = static_cast<Application*>(createWith(appCreator, globalZone));
    EXPECT_STREQ(second->getName(), "proto");
    ASSERT_NE(first->getDeepMap(), nullptr);
    EXPECT_NE(first->getDeepMap(), second->getDeepMap());
    first->drop();
    second->drop();
    appCreator->drop();
}

TEST_F(ArchiverDeathTest, ClassesMadeFromArchivesStoreThemselvesOtherClientsMustImplement) {
    Archiver_c* a = make();
    auto* made = static_cast<Class*>(lispIn(
        globalZone, test::readText(globalZone, "(make-class 'ArchivedSetting #:level 'int)")));
    a->registerClient(made);
    a->save();
    EXPECT_NE(test::readFile(path).find(
                  "(cons 'ArchivedSetting\n          (make-class 'ArchivedSetting  #:level 'int))"),
              std::string::npos);
    EXPECT_EQ(make()->getObject("ArchivedSetting"), made); // the same declarations

    Archiver_c* b = make();
    b->registerClient(create<test::TextSink>(globalZone));
    EXPECT_DEATH(b->save(), "SubclassMustImplement.*\n.*\nupdateArchiver:");
}

// A client dropped while registered is not asked to store itself (ASan
// reports a send to freed memory).
TEST_F(ArchiverTest, AClientDroppedWhileRegisteredIsForgotten) {
    Archiver_c* a = make();
    Params* p = params(1);
    a->registerClient(p);
    p->drop();
    a->save();
    EXPECT_EQ(a->countObjects(true), 0u);
    EXPECT_EQ(a->instances->count, 0u);
}

// Scripts reach the tables (getDeepMap, probes) and may put anything there:
// a save refuses what it cannot write, counting passes over it, and the
// archiver's drop leaves others' objects alone.
TEST_F(ArchiverDeathTest, ForeignEntriesInTheTablesAreNeverTrusted) {
    Archiver_c* a = make();
    auto* list = create<List_any>(globalZone);
    a->getApplication()->getDeepMap()->at_insert(list, params(2));
    EXPECT_DEATH(a->save(), "holds an entry whose key is not a string");

    Archiver_c* b = make();
    auto* stranger = create<List_any>(globalZone);
    b->applicationMap->at_insert(
        String_c::create_setC(creationClass(String_c::classRecord()), globalZone, "x/y"), stranger);
    EXPECT_EQ(b->countObjects(true), 0u);
    EXPECT_DEATH(b->save(), "not an application under a string key");
    made.pop_back();
    b->drop();
    EXPECT_TRUE(isLiveObject(stranger));
    stranger->drop();
}

// The key strings of the tables are the archiver's own: text may read them
// (an index's getKey, probes), not drop them. A key a script put in a table
// and dropped since is taken out before the table is searched, so what C++
// does next never reads it, nor loses the other entries; and another
// archiver's key put in a table stays that archiver's.
TEST_F(ArchiverTest, KeysOfTheTablesOutliveWhatScriptsDo) {
    Archiver_c* a = make();
    a->putDeep_object("kept", params(1));
    Map_c* deep = a->getApplication()->getDeepMap();
    id ownKey = reinterpret_cast<MapEntry*>(deep->entries()->getFirst())->key;
    id appKey = reinterpret_cast<MapEntry*>(a->applicationMap->entries()->getFirst())->key;
    for (id key : {ownKey, appKey, static_cast<id>(a->currentApplicationKey)}) {
        std::string refusal =
            checkTextSend(key, key->isa->lookup(MSG("drop")), MSG("drop"), nullptr, 0);
        EXPECT_NE(refusal.find("belongs to the object that made it"), std::string::npos) << refusal;
    }

    auto* stray = String_c::create_setC(creationClass(String_c::classRecord()), globalZone, "x");
    deep->at_insert(stray, params(2));
    static_cast<Object_s*>(stray)->drop();
    a->putDeep_object("later", params(3));
    EXPECT_NE(a->getObject("kept"), nullptr);
    EXPECT_EQ(a->countObjects(true), 2u);
    a->save();
    const std::string file = test::readFile(path);
    EXPECT_NE(file.find("(cons 'kept"), std::string::npos) << file;
    EXPECT_NE(file.find("(cons 'later"), std::string::npos) << file;

    Archiver_c* b = make(true);
    b->getApplication()->getDeepMap()->at_insert(ownKey, params(4));
    b->putShallow_object("kept", params(5)); // takes the entry out of b's deep map
    made.pop_back();
    b->drop();
    EXPECT_TRUE(isLiveObject(ownKey));
    EXPECT_NE(a->getObject("kept"), nullptr);
}

// Only regular files are read or replaced: a pipe would block the start
// (a device such as /dev/zero would never end), and a save must not replace
// a device, a pipe or a directory, also through a symbolic link.
TEST_F(ArchiverDeathTest, OnlyRegularFilesAreReadOrReplaced) {
    const std::string fifo = dir.file("fifo"), link = dir.file("link");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, link);
    for (const std::string& p : {fifo, link, dir.path()}) {
        path = p;
        testing::internal::CaptureStderr();
        Archiver_c* a = make();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a regular file: nothing is "
                                                              "loaded from it"),
                  std::string::npos);
        a->putDeep_object("k", params(1));
        EXPECT_DEATH(a->save(), "is not a regular file: the archive is not written there");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(ArchiverTest, InhibitedArchiversReadNothing) {
    test::writeFile(path, "(archiver (list (cons '(cohort default) (list (cons 'k broken");
    EXPECT_EQ(make(true)->countObjects(true), 0u);
}

TEST_F(ArchiverDeathTest, AFailedSaveLeavesTheOldArchive) {
    const std::string old = "(archiver\n  (list))\n";
    test::writeFile(path, old);
    Archiver_c* a = make();
    Params* p = params(1);
    p->other = p;
    a->putDeep_object("bad", p);
    EXPECT_DEATH(a->save(), "refers back to itself");
    EXPECT_EQ(test::readFile(path), old);

    path = dir.file("missing/archive");
    EXPECT_DEATH(make()->save(), "Cannot open lisp archive .*missing/archive");
}

// What an archive could not build back is refused at save, deep or nested,
// so that no later start fails on it; the old archive stays, and a save
// from text (where the error ends only the call) leaves no file behind.
// An object dropped since it was put is simply not saved.
TEST_F(ArchiverDeathTest, ASaveRefusesWhatCouldNotBeLoadedBack) {
    const std::string old = "(archiver\n  (list))\n";
    auto* list = create<List_any>(globalZone);
    list->addLast(Start);
    struct Case {
        id object;
        const char* report;
    } cases[] = {
        {Start, "Symbol_c cannot be saved: an archive cannot build type `Symbol' back"},
        {list, "Symbol_c cannot be saved"},
        {List_any::classRecord(), "the class List_any stored under `k' cannot be saved"},
    };
    for (const Case& c : cases) {
        test::writeFile(path, old);
        Archiver_c* a = make();
        a->putDeep_object("good", params(1));
        a->putShallow_object("k", c.object);
        EXPECT_DEATH(a->save(), c.report);
        std::string report;
        EXPECT_FALSE(callFromText([&] { a->save(); }, &report));
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        EXPECT_EQ(test::readFile(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }

    test::writeFile(path, old);
    Archiver_c* a = make();
    auto* gone = params(2);
    a->putDeep_object("gone", gone);
    a->putDeep_object("kept", params(3));
    gone->drop();
    a->save();
    Archiver_c* b = make();
    EXPECT_EQ(b->countObjects(true), 1u);
    EXPECT_NE(b->getObject("kept"), nullptr);
}

TEST_F(ArchiverDeathTest, BrokenFilesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"abc", "argument to Archiver lispIn not a list"},
        {"(1)", "Archiver function not a string"},
        {"(foo)", R"(Archiver function name incorrect: \[foo\])"},
        {"(archiver 1)", "argument to processPairs not a list"},
        {"(archiver (foo))", R"(first string in processPairs not "list")"},
        {"(archiver (list 1))", "Expecting a pair object"},
        {"(archiver (list (cons (1 b) (list))))",
         R"(first pair item not a string \(ArchiverValue_c\))"},
        {"(archiver (list (cons (a 1) (list))))", "second pair item not a string"},
        {"(archiver (list (cons 1 (list))))", "key not a string"},
        {"(archiver (list (cons '(a b) (list (cons 'k (make-instance 'Params))\n"
         "(cons 'k (make-instance 'Params))))))",
         "Duplicate object key `k'\n> in archive file .*archive, line 2"},
        {"(archiver\n (list\n  (cons 1", "unexpected EOF\n> in archive file .*archive, line 3"},
    };
    for (const Case& c : cases) {
        test::writeFile(path, c.text);
        EXPECT_DEATH(make(), c.report) << c.text;
    }
}

// An entry whose object cannot be built is left out with a warning naming
// the file, the line, the key and the reason; the entries around it load.
// It is kept for the file: an entry of another program (or edited by hand)
// neither stops a start nor disappears at the next save.
TEST_F(ArchiverTest, UnloadableEntriesAreLeftOutWithAWarningAndKept) {
    struct Case {
        const char* entry;
        const char* report;
    } cases[] = {
        {"(make-instance 'Symbol #:name \"Start\")",
         "type `Symbol' cannot be built from an archive"},
        {"(make-instance 'Params #:nosuch 1)", "could not find ivar `nosuch'"},
        {"(make-instance 'Unheard)", "type `Unheard' not found"},
        // Errors of the collections themselves, and nested ones, too.
        {"(make-instance 'List #:index-from-member-loc 5000)", "value specified: 5000"},
        {"(make-instance 'Params #:other\n(make-instance 'Symbol))", "line 8: the object under"},
        {"nil", "expr not a list"},
    };
    for (const Case& c : cases) {
        const std::string text = "(archiver\n  (list\n    (cons '(cohort default)\n      (list\n"
                                 "        (cons 'before (make-instance 'Params #:count 1))\n"
                                 "        (cons 'bad\n          " +
                                 std::string(c.entry) +
                                 ")\n        (cons 'after (make-instance 'Params #:count 2))))))";
        test::writeFile(path, text);
        testing::internal::CaptureStderr();
        Archiver_c* a = make();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("archive file " + path + ", line"), std::string::npos) << err;
        EXPECT_NE(err.find("the object under `bad' of cohort/default cannot be loaded"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find(c.report), std::string::npos) << err;
        EXPECT_EQ(a->getObject("bad"), nullptr);
        EXPECT_EQ(a->countObjects(true), 2u) << c.entry;
        EXPECT_EQ(test::readFile(path), text); // not rewritten

        // A save writes it back as it was read, and so does the next run's.
        a->save();
        const std::string saved = test::readFile(path);
        EXPECT_NE(saved.find("(cons 'bad\n"), std::string::npos) << saved;
        testing::internal::CaptureStderr();
        Archiver_c* b = make();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("`bad' of cohort/default"),
                  std::string::npos);
        EXPECT_EQ(b->countObjects(true), 2u);
        EXPECT_EQ(b->countLeftOut(), 1u);
        b->save();
        EXPECT_EQ(test::readFile(path), saved);
        // Until the program stores an object under its key.
        b->putShallow_object("bad", params(3));
        b->save();
        const std::string stored = test::readFile(path);
        EXPECT_NE(stored.find("(cons 'bad\n          (make-instance 'Params #:count 3"),
                  std::string::npos)
            << stored;
        EXPECT_EQ(stored.find("(cons 'bad"), stored.rfind("(cons 'bad")) << stored;
    }
}

TEST_F(ArchiverDeathTest, HDF5StorageIsNotAvailable) {
    test::writeFile(path, "");
    auto* a = static_cast<Archiver_c*>(
        Archiver_c::createBegin(creationClass(Archiver_c::classRecord()), globalZone));
    a->setPath(path.c_str());
    a->setHDF5Flag(true);
    EXPECT_DEATH(a->createEnd(), "HDF5 serialization not available on this configuration");
}

// Start-up loads HOME/.cohortArchiver unless the option or the variable says
// not to; a broken file ends the run with its name and line.
TEST_F(ArchiverDeathTest, StartUpLoadsTheArchiveUnlessInhibited) {
    test::writeFile(dir.file(".cohortArchiver"),
                    "(archiver (list (cons '(zezudod default) (list (cons 'k\n"
                    "(make-instance 'Params #:count 8))))))");
    auto startUp = [&](const char* option, bool inhibitVariable) {
        setenv("HOME", dir.path().c_str(), 1);
        if (inhibitVariable)
            setenv("COHORT_INHIBIT_ARCHIVER_LOAD", "", 1);
        else
            unsetenv("COHORT_INHIBIT_ARCHIVER_LOAD");
        const char* argv[] = {"/bin/zezudod", option, nullptr};
        toolkitInitBatch(option ? 2 : 1, argv);
        auto* p = static_cast<Params*>(archiver->getObject("k"));
        std::exit(p ? p->count : 0);
    };
    EXPECT_EXIT(startUp(nullptr, false), ::testing::ExitedWithCode(8), "");
    EXPECT_EXIT(startUp(nullptr, true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(startUp("--no-init-file", false), ::testing::ExitedWithCode(0), "");

    // An entry that cannot be built only warns (a broken file too: below).
    test::writeFile(dir.file(".cohortArchiver"),
                    "(archiver (list\n(cons '(zezudod default)\n(list (cons 'k\n(make-instance "
                    "'Params #:count 1.5))))))");
    EXPECT_EXIT(startUp(nullptr, false), ::testing::ExitedWithCode(0),
                "archive file .*/.cohortArchiver, line 4: the object under `k' of "
                "zezudod/default cannot be loaded.*\n.*does not fit ivar `count'");
}

// A start-up archive that cannot be read at all does not stop the program:
// a warning names the file and the line, the run goes on without it, and
// the file stays as it was. A save keeps its text next to it, under a name
// no other file has, and then writes the new archive.
TEST_F(ArchiverDeathTest, ABrokenStartUpArchiveIsWarnedAboutAndKeptAside) {
    const std::string file = dir.file(".cohortArchiver");
    const std::string good = "(cons 'k\n(make-instance 'Params #:count 8))";
    struct Case {
        std::string text, report;
    } cases[] = {
        {"", "line 1 cannot be read; this run goes on without it:\n> argument to Archiver lispIn not a list"},
        {"(archiver\n (list\n  (cons '(zezudod default) (list " + good,
         "line 4 cannot be read.*\n> unexpected EOF"},
        {"abc", "line 1 cannot be read; this run goes on without it:\n> argument to Archiver lispIn not a list"},
        {"(archiver (list (cons '(zezudod default)\n(list " + good + "\n" + good + "))))",
         "line 4 cannot be read.*\n> Duplicate object key `k'"},
        {"(archiver (list (cons '(zezudod default)\n(list " + good + "\n(cons 'j nope)))))",
         "line 4 cannot be read.*\n> expecting nil or Nil"},
    };
    // Each start is a child process (a death test): it checks the files
    // itself and answers by its exit status.
    auto startUp = [&](const std::string& text, int earlierKept) {
        for (int n = 1; n <= 9; ++n)
            std::filesystem::remove(file + (n > 1 ? ".unread-" + std::to_string(n) : ".unread"));
        test::writeFile(file, text);
        for (int n = 0; n < earlierKept; ++n)
            test::writeFile(file + (n ? ".unread-" + std::to_string(n + 1) : ".unread"), "old");
        setenv("HOME", dir.path().c_str(), 1);
        unsetenv("COHORT_INHIBIT_ARCHIVER_LOAD");
        const char* argv[] = {"/bin/zezudod", nullptr};
        toolkitInitBatch(1, argv);
        // Nothing of it is loaded, even what came before the fault.
        if (archiver->getObject("k") || !archiver->getUnreadFileFlag()) std::exit(3);
        if (test::readFile(file) != text) std::exit(4);
        archiver->putDeep_object("fresh", params(5));
        archiver->save();
        archiver->save(); // the text is kept once
        if (test::readFile(file).find("(cons 'fresh") == std::string::npos) std::exit(5);
        std::string kept = file + (earlierKept ? ".unread-" + std::to_string(earlierKept + 1)
                                               : ".unread");
        if (text.empty()) std::exit(std::filesystem::exists(kept) ? 6 : 0);
        if (test::readFile(kept) != text) std::exit(7);
        for (int n = 0; n < earlierKept; ++n)
            if (test::readFile(file + (n ? ".unread-" + std::to_string(n + 1) : ".unread")) !=
                "old")
                std::exit(8);
        if (std::filesystem::exists(file + ".unread-" + std::to_string(earlierKept + 2)))
            std::exit(9);
        std::exit(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(startUp(c.text, 0), ::testing::ExitedWithCode(0),
                    "> archive file .*/.cohortArchiver, " + c.report);
        if (c.text.empty()) continue;
        // A kept text of an earlier run is never replaced.
        EXPECT_EXIT(startUp(c.text, 2), ::testing::ExitedWithCode(0), "is kept in .*unread-3");
    }
}

} // namespace
