// The archiver: named parameter objects of the program kept between runs in
// one text file, by application and mode.
#pragma once

#include "defobj/Create.h"

namespace cohort {

class Application;
class List_any;
class Map_c;
class String_c;

class Archiver_c : public CreateDrop_s {
    COHORT_CLASS(Archiver_c, CreateDrop_s)

    String_c* currentApplicationKey = nullptr; // application name "/" mode
    Map_c* applicationMap = nullptr;           // key string object -> Application
    const char* unusableReason() const override {
        return applicationMap ? Superclass::unusableReason()
                              : "is still being created (send createEnd first)";
    }
    bool hdf5Flag = false;
    bool inhibitLoadFlag = false;
    char* path = nullptr; // a copy in the archiver's zone, or null
    List_any* classes = nullptr;
    List_any* instances = nullptr;

    // ---- Creating --------------------------------------------------------
    static id createBegin(Class* type, id aZone);
    void setInhibitLoadFlag(bool flag) { inhibitLoadFlag = flag; }
    void setPath(const char* aPath);
    void setHDF5Flag(bool flag) { hdf5Flag = flag; }
    void setDefaultLispPath();
    void setDefaultHDF5Path();
    // The start-up archive: a file that cannot be read is warned about and
    // left out of the run instead of ending it (set by the toolkit start-up).
    void setWarnOnBadFileFlag(bool flag) { warnOnBadFileFlag = flag; }
    id createEnd() override;

    // ---- Using -----------------------------------------------------------
    const char* getPath() const { return path; }
    Application* getApplication();
    void registerClient(id anObject);
    void unregisterClient(id anObject);
    void putDeep_object(const char* key, id anObject);
    void putShallow_object(const char* key, id anObject);
    id getObject(const char* key);
    unsigned countObjects(bool deepFlag);
    // The entries of the file this run could not build (kept for saving).
    unsigned countLeftOut();
    void updateArchiver();
    void save();
    void mapAllocations(MapAllocations* record) override;
    // Copies (customizeCopy:, a creator's) get their own path and tables.
    void ownCopiedParts() override;

    // Loads the archive expression `expression` into the application map
    // (what createEnd does with the file's first expression).
    void lispLoadArchiver(id expression);
    // Writes the whole archive in the file format to `stream`.
    void lispOutArchiver(id stream);
    // Whether the file was there but could not be read (the run goes on
    // without it; the first save keeps its text aside).
    bool getUnreadFileFlag() const { return unreadFileFlag; }

  private:
    bool warnOnBadFileFlag = false;
    bool unreadFileFlag = false;
    // Drops what a load that failed half way had put in the tables.
    void forgetLoaded();
    // Before the first save over an unread file: its text under a new name
    // next to it, never over another file.
    void keepUnreadFile(const std::string& target);
    // The application map and client lists, made once: by createBegin:, or
    // by createEnd for an archiver begun without it (customizeBegin:).
    void makeTables();
    // Takes out of the tables the entries whose key a script put in and
    // dropped since (none could be searched past them).
    void forgetDroppedKeys();
    // Puts `app` in the application map under a key string of its own.
    void insertApplication(const char* key, Application* app);
};

// The run's archiver, made by start-up; the HDF5 archiver slot stays nil.
extern Archiver_c* archiver;
extern id hdf5Archiver;

} // namespace cohort
