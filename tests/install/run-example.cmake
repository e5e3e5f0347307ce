# Installs the build tree into a scratch prefix, then builds the example in
# EXAMPLE_DIR against it twice, as an outside project would: through
# find_package(Cohort) and through pkg-config. Each build must run and print
# its result line.
#
# Variables: BUILD_DIR, EXAMPLE_DIR, WORK_DIR, GENERATOR, CXX, PKG_CONFIG;
# PROGRAM and EXPECT (a regular expression its output must match) name the
# example's program and result, random-walk's by default.

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Without a display, as in a terminal: the model program runs in batch (with
# one it would open its windows and wait for the user).
if(NOT PROGRAM)
  set(PROGRAM random-walk)
  set(EXPECT "random-walk: 25 walkers, 200 steps on 40x40\nheat: total [0-9]+")
endif()
function(expect_result program)
  step(${CMAKE_COMMAND} -E env --unset=DISPLAY ${program})
  if(NOT out MATCHES "${EXPECT}")
    message(FATAL_ERROR "${program} printed:\n${out}")
  endif()
  message(STATUS "${program}:\n${out}")
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed bin/cohort-tclsh include/cohort/space/Grid2d.h include/cohort/defobj/defobj.h
                  include/cohort/archive/Archiver.h include/cohort/defobj/Archiver.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# The installed shell finds the installed library and reaches lattices.
file(WRITE ${WORK_DIR}/lattice.tcl [=[
set g [Grid2d createBegin: globalZone]
$g setSizeX: 3 Y: 2
set g [$g createEnd]
$g putValue: 42 atX: 2 Y: 1
puts "cell [$g getValueAtX: 2 Y: 1]"
]=])
step(${prefix}/bin/cohort-tclsh ${WORK_DIR}/lattice.tcl)
if(NOT out MATCHES "cell 42")
  message(FATAL_ERROR "cohort-tclsh printed:\n${out}")
endif()

# find_package(Cohort) and Cohort::cohort.
step(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
     -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_result(${WORK_DIR}/build/${PROGRAM})

# pkg-config, found by its place in the prefix.
file(GLOB pc_file ${prefix}/lib*/pkgconfig/cohort.pc ${prefix}/lib/*/pkgconfig/cohort.pc)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
step(${PKG_CONFIG} --cflags cohort)
separate_arguments(cflags UNIX_COMMAND "${out}")
step(${PKG_CONFIG} --libs cohort)
separate_arguments(libs UNIX_COMMAND "${out}")
step(${CXX} ${cflags} ${EXAMPLE_DIR}/main.cpp -o ${WORK_DIR}/${PROGRAM}-pc ${libs})
expect_result(${WORK_DIR}/${PROGRAM}-pc)

# A model that includes the archive's headers by their old paths (defobj/)
# still builds against the installation: forwarding headers stand there.
file(WRITE ${WORK_DIR}/old-paths.cpp [=[
#include "defobj/Application.h"
#include "defobj/ArchiveExpressions.h"
#include "defobj/Archiver.h"
#include "defobj/InputStream.h"
#include "defobj/LispIn.h"

int main() {
    using namespace cohort;
    id (*build)(id, id) = &lispIn; // the builder, declared there too
    (void)build;
    bool found = Archiver_c::classRecord() && Application::classRecord() &&
                 InputStream_c::classRecord() && numberKind("12") == NumberKind::Integer &&
                 ArchiverKeyword_c::classRecord() && !isArchivedClass(nullptr);
    return found ? 0 : 1;
}
]=])
step(${CXX} ${cflags} ${WORK_DIR}/old-paths.cpp -o ${WORK_DIR}/old-paths ${libs})
step(${WORK_DIR}/old-paths)
