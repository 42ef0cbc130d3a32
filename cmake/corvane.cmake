# Helpers shared by the platform layers, the core subsystems and the tests.
#
# Every folder below platform/ and core/src/ is one static library whose sources are
# found by glob, so adding a file never needs an edit here. Each folder may carry a
# deps.cmake that links outside libraries to its target.

set(CV_ALL_COMPONENTS "" CACHE INTERNAL "")

# Files of a component compiled together, CV_UNITY_BATCH of them in one unit (CMake's unity
# build), for builds made once and thrown away (./test.sh): most of a file's compile time is
# the headers it reads, and a batch reads them once. 0 (the default, for working trees)
# compiles each file alone, so an edit rebuilds one file. Files of one component must
# therefore not define the same name twice in their anonymous namespaces or as statics; a
# file that cannot share the batches is listed in cmake/unity_alone.cmake. Those files are
# compiled in groups of their own instead ("apart" units), each group holding files that
# share no file-local name: scripts/unity_groups.py reads the names and makes the groups at
# every configure, and again when one of the files changes, so a new file of the list or a
# new clash between two of them only regroups them. (A file that clashes with every other
# is compiled alone.)
set(CV_UNITY_BATCH 0 CACHE STRING "Files of a component compiled in one unit (0: each alone)")
include("${CMAKE_CURRENT_LIST_DIR}/unity_alone.cmake")
if(CV_UNITY_BATCH GREATER 0)
  set(apart "")
  foreach(pattern ${CV_UNITY_ALONE_GLOBS})
    file(GLOB found RELATIVE "${CMAKE_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${pattern}")
    list(APPEND apart ${found})
  endforeach()
  list(REMOVE_DUPLICATES apart)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(groups_file "${CMAKE_BINARY_DIR}/unity_groups.cmake")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/unity_groups.py"
            "${CMAKE_SOURCE_DIR}" "${CV_UNITY_BATCH}" "${groups_file}" ${apart}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity_groups.py could not group the files of cmake/unity_alone.cmake")
  endif()
  include("${groups_file}")
  # Each file's group, by its full path: "cv_apart_<n>" (none for a group of one).
  set(CV_UNITY_APART_FILES "")
  math(EXPR last "${CV_UNITY_GROUPS} - 1")
  foreach(n RANGE ${last})
    list(LENGTH CV_UNITY_GROUP_${n} size)
    foreach(f ${CV_UNITY_GROUP_${n}})
      list(APPEND CV_UNITY_APART_FILES "${CMAKE_SOURCE_DIR}/${f}")
      if(size GREATER 1)
        set(CV_UNITY_GROUP_OF_${CMAKE_SOURCE_DIR}/${f} "cv_apart_${n}")
      endif()
    endforeach()
  endforeach()
  list(TRANSFORM apart PREPEND "${CMAKE_SOURCE_DIR}/")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${CMAKE_SOURCE_DIR}/scripts/unity_groups.py" ${apart})
endif()

# The folders of core/src each component may include (docs/layers.txt): a component's
# compiles see core/src only through a folder of symbolic links made here, one link for each
# folder of its own layer, of the layers it may include, and of those its listed upward
# includes reach (docs/layers_upward_includes.txt), as scripts/check_layers.py --visible
# tells. An include of any other layer then fails to compile, naming the header. The test
# programs, benchmarks and fuzz targets see the whole of core/src (cv_link_core_objects).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/check_layers.py" "${CMAKE_SOURCE_DIR}" --visible
  OUTPUT_VARIABLE cv_visible_lines RESULT_VARIABLE cv_visible_failed)
if(cv_visible_failed)
  message(FATAL_ERROR "scripts/check_layers.py --visible failed: the layer table (docs/layers.txt) cannot be read")
endif()
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_SOURCE_DIR}/docs/layers.txt" "${CMAKE_SOURCE_DIR}/docs/layers_upward_includes.txt")
string(REPLACE "\n" ";" cv_visible_lines "${cv_visible_lines}")
foreach(line ${cv_visible_lines})
  if(line MATCHES "^([^:]+):(.*)$")
    string(STRIP "${CMAKE_MATCH_2}" folders)
    string(REPLACE " " ";" folders "${folders}")
    string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
    set(CV_VISIBLE_${key} "${folders}")
  endif()
endforeach()

# The include folder of component NAME, built from DIR (a folder of the tree).
function(cv_layer_includes name dir out)
  file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${dir}")
  string(MAKE_C_IDENTIFIER "${relative}" key)
  set(links "${CMAKE_BINARY_DIR}/layer_includes/${name}")
  file(REMOVE_RECURSE "${links}")
  file(MAKE_DIRECTORY "${links}")
  foreach(folder ${CV_VISIBLE_${key}})
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/core/src/${folder}" "${links}/${folder}" SYMBOLIC)
  endforeach()
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

function(cv_component name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  cv_layer_includes(${name} "${dir}" layer_folders)
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}/core/include"
    "${layer_folders}"
    "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE CV_COMPONENT_${name})
  if(CV_UNITY_BATCH GREATER 0)
    # The other files in batches of CV_UNITY_BATCH in their order, for each language, as
    # CMake's own batches would be ("0", "1", ...: the same units under the same names);
    # the listed files in their groups.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set(count_c 0)
    set(count_cxx 0)
    foreach(src ${srcs})
      if(src IN_LIST CV_UNITY_APART_FILES)
        if(DEFINED CV_UNITY_GROUP_OF_${src})
          set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${CV_UNITY_GROUP_OF_${src}}")
        else()
          set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
        continue()
      endif()
      if(src MATCHES "\\.c$")
        set(lang c)
      else()
        set(lang cxx)
      endif()
      math(EXPR batch "${count_${lang}} / ${CV_UNITY_BATCH}")
      math(EXPR count_${lang} "${count_${lang}} + 1")
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${batch}")
    endforeach()
  endif()
  if(CV_USE_LTO)
    set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT CV_SANITIZE AND NOT CV_FUZZ)
    # Each function in a section of its own, for the product's link to lay out the start's
    # functions together (cv_order_start_functions); link-time optimisation does it there.
    target_compile_options(${name} PRIVATE -ffunction-sections)
  endif()
  if(EXISTS "${dir}/deps.cmake")
    set(CV_TARGET ${name})
    include("${dir}/deps.cmake")
  endif()
  set(CV_ALL_COMPONENTS ${CV_ALL_COMPONENTS} ${name} CACHE INTERNAL "")
endfunction()

# One test program per folder of core/tests: bin/<folder>_test is made of every *_test.cpp of
# the folder and its *_support.cpp helpers, compiled once for it (files are found by glob, so a
# new file needs no edit here). The files of a folder share one program, so a test name, a
# test fixture's name or a helper outside an anonymous namespace defined in two files is an
# error: the linker names a function defined twice, and after the link the program's list
# of tests is checked for a name given twice (cmake/check_test_names.cmake).
#
# ctest runs each program in shards (GoogleTest's own sharding), about one shard for every
# CV_TEST_FILES_PER_SHARD test files: "<folder>_test.<i>of<n>". Run a single test with
#   build/asan/bin/<folder>_test --gtest_filter='Suite.Name'
# Test code is compiled with the precompiled GoogleTest and standard headers of
# cv_test_support; in a Release build it is optimised less than the core (-O1): the core is
# what the optimised run is for.
#
# The files of a folder are compiled together, CV_TEST_UNITY_BATCH of them in one unit
# (CMake's unity build): each test file alone costs some seconds of fixed work (the
# precompiled header, GoogleTest's and the standard library's templates) before its own
# code, and that work is done once per batch instead. A name given twice in one folder's
# anonymous namespaces therefore fails the build, as the rule for test files asks: name
# helpers after their file, or keep them (and the file's tests) in a namespace named after
# the file inside the anonymous one. A file that cannot share a unit (its tests stand
# outside its namespace, or it reads a header that clashes with another file's) sets
# SKIP_UNITY_BUILD_INCLUSION in the folder's deps.cmake. 0 compiles each file alone.
# The batch holds a whole folder: the tests then register, and run, in the files' order, as
# they did compiled one by one (CMake links a folder's second batch before its first, and
# some tests still leave state behind that a test of another file meets).
set(CV_TEST_FILES_PER_SHARD 4 CACHE STRING "Test files per ctest shard of a test program")
set(CV_TEST_UNITY_BATCH 64 CACHE STRING "Test files of a folder compiled in one unit (0: each alone)")
function(cv_tests subsystem dir)
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  file(GLOB helpers CONFIGURE_DEPENDS "${dir}/*_support.cpp")
  if(NOT tests)
    return()
  endif()
  set(target "${subsystem}_test")
  add_executable(${target} ${tests} ${helpers} $<TARGET_OBJECTS:cv_leak_check_defaults>)
  target_link_libraries(${target} PRIVATE cvcore_testing cv_test_support GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE "${dir}" "${CMAKE_SOURCE_DIR}/core/tests")
  target_precompile_headers(${target} REUSE_FROM cv_test_support)
  cv_test_code_options(${target})
  if(CV_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${CV_TEST_UNITY_BATCH})
  endif()
  if(EXISTS "${dir}/deps.cmake")
    set(CV_TARGET ${target})
    include("${dir}/deps.cmake")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>"
            -P "${CMAKE_SOURCE_DIR}/cmake/check_test_names.cmake"
    VERBATIM)
  # The tests that work a desktop on the tests' one display (their files take its lock:
  # desktop_display_support.h or LockTestDisplay) wait for one another there. Spread over
  # every shard, two shards running at once would often sit waiting on the display while a
  # ctest slot stays idle; so they run in shards of their own, which ctest runs one at a time
  # (RESOURCE_LOCK test_display) beside the other shards, and the other shards leave them out.
  # Their cost puts them first (ctest starts the costliest first when it has no times of an
  # earlier run, as in a fresh clone): one slot works through them while the others take
  # the rest, instead of all slots but one waiting at the end.
  # ./test.sh runs two shards per core, as a shard spends much of its time waiting; the
  # other shards run at a lower priority (nice 10), so that they take the time the display's
  # shard leaves idle while the desktop it drives seldom waits for a core: some of its tests
  # give the desktop fixed times to draw and to take keys (at four shards of equal priority
  # on 2 cores a statement typed while the frame was still busy was lost).
  set(display_suites "")
  set(display_files 0)
  foreach(file ${tests})
    file(STRINGS "${file}" uses REGEX "desktop_display_support\\.h|LockTestDisplay\\(")
    if(uses)
      math(EXPR display_files "${display_files} + 1")
      file(STRINGS "${file}" heads REGEX "^TEST(_F)?\\([A-Za-z0-9_]+,")
      foreach(head ${heads})
        string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${head}")
        list(APPEND display_suites "${suite}.*")
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES display_suites)
  list(JOIN display_suites ":" display_filter)
  list(LENGTH tests files)
  math(EXPR files "${files} - ${display_files}")
  math(EXPR shards "(${files} + ${CV_TEST_FILES_PER_SHARD} - 1) / ${CV_TEST_FILES_PER_SHARD}")
  set(filter "")
  if(display_filter)
    set(filter ";GTEST_FILTER=-${display_filter}")
  endif()
  if(shards GREATER 0)
    foreach(i RANGE 1 ${shards})
      math(EXPR index "${i} - 1")
      set(name "${target}.${i}of${shards}")
      add_test(NAME ${name} COMMAND nice -n 10 $<TARGET_FILE:${target}> WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "CV_FIXTURES=${CV_FIXTURES_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}${filter}")
    endforeach()
  endif()
  if(display_filter)
    math(EXPR shards "(${display_files} + ${CV_TEST_FILES_PER_SHARD} - 1) / ${CV_TEST_FILES_PER_SHARD}")
    foreach(i RANGE 1 ${shards})
      math(EXPR index "${i} - 1")
      set(name "${target}.display.${i}of${shards}")
      add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK test_display COST 1000
        ENVIRONMENT "CV_FIXTURES=${CV_FIXTURES_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_FILTER=${display_filter}")
    endforeach()
  endif()
endfunction()

# Options of test code (the test programs and their common support): warnings the tests
# may ignore, and less optimisation in a Release build. The programs are compiled as
# position-independent as the support library (-fPIC), so they can use its precompiled
# header (which must be made with the same options; -Winvalid-pch says when it is not).
function(cv_test_code_options target)
  # GCC 12 reports the standard library's own string concatenation ("text" + string)
  # as overlapping copies when optimising; the tests use that form freely. The test code
  # itself is not optimised in any build type (the code under test is): it only drives the
  # core, and compiling it unoptimised takes a good part off the optimised tree's build. A test folder
  # compiled as one unit puts each file's helpers in an unnamed namespace, which GCC then
  # reports for every fixture class that uses them (-Wsubobject-linkage): harmless there.
  target_compile_options(${target} PRIVATE
                         "$<$<CXX_COMPILER_ID:GNU>:-Wno-restrict;-Wno-subobject-linkage>"
                         $<$<CONFIG:Release>:-O0> -fPIC -Winvalid-pch)
  # In the sanitizer build the test code itself is instrumented less than the core: the
  # AddressSanitizer checks its loads and stores of heap and global memory (a test reading
  # a buffer the core freed or sized wrong is still caught) but not of its own stack frames,
  # and the UndefinedBehaviorSanitizer leaves it out. The core and platform libraries keep
  # every check, and the program still links both runtimes: a fault in core code a test
  # calls is reported as before, with the leak check over the whole process. (The core is
  # linked as one shared library binding its own calls, so the inline functions of its
  # headers that it runs are its own instrumented copies, not the test objects'.) The
  # checks of the test folders' huge generated test bodies were about two thirds of their
  # compile time: a test folder's unit compiled in 10 s of CPU instead of 28.
  if(CV_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined --param=asan-stack=0)
  endif()
endfunction()

# The functions a short run executes (cmake/start_functions.txt, written by
# scripts/list_start_functions.py) laid out together at the start of the code of a product
# linked with link-time optimisation. A start then touches about a hundred pages of code
# instead of some three hundred and fifty spread over its seven megabytes: on a virtual
# machine each page a process touches first costs microseconds, and the pages were a good
# part of a short run. Each function is put in a section of its own for the linker to place;
# a name the list gives that no longer exists is simply not found. Without link-time
# optimisation the components are compiled with a section per function (cv_component).
function(cv_order_start_functions target)
  set(list "${CMAKE_SOURCE_DIR}/cmake/start_functions.txt")
  set(script "${CMAKE_BINARY_DIR}/start_functions.ld")
  file(STRINGS "${list}" names REGEX "^[A-Za-z0-9_$]+$")
  # Every start runs every static initialiser (the compiler puts them in .text.startup
  # sections, which the list does not name): they come first, else each lies on a page of
  # its own among the other code.
  set(body "    *(.text.startup .text.startup.*)\n")
  foreach(n ${names})
    string(APPEND body "    *(.text.${n} .text.${n}.*)\n")
  endforeach()
  file(CONFIGURE OUTPUT "${script}" CONTENT
"/* Made by the build from cmake/start_functions.txt. */
SECTIONS
{
  .text.cv_start :
  {
${body}  }
}
INSERT BEFORE .text;
" @ONLY)
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
  target_link_options(${target} PRIVATE -ffunction-sections "LINKER:-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# The end of the zero-filled data the small variables share, named for the start's mapping of
# its pages (core/start_pages.cpp): the large zero-filled arrays (CV_LARGE_ZERO_DATA) lie in
# the large data section after it, and a short run writes to nearly every page before them.
function(cv_mark_small_zero_data target)
  set(script "${CMAKE_BINARY_DIR}/small_zero_data.ld")
  file(CONFIGURE OUTPUT "${script}" CONTENT
"/* Made by the build: the end of the small zero-filled data. */
SECTIONS
{
  .bss.cv_small_end (NOLOAD) : { PROVIDE_HIDDEN(cv_small_zero_data_end = .); }
}
INSERT AFTER .bss;
" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:-T,${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# The linker writes its output in small pieces, and the kernel keeps a file's cached pages
# as small as the writes that made them (Linux 6 with large folios, on ext4 among others): a
# program started right after its build then maps its code a small page at a time, about a
# millisecond more for each start of the launcher (measured on the product). Written again
# whole, the cached file is held in large pieces, as it is after any later read from disk.
function(cv_rewrite_in_large_writes target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND dd "if=$<TARGET_FILE:${target}>" "of=$<TARGET_FILE:${target}>.whole" bs=64M status=none
    COMMAND chmod "--reference=$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.whole"
    COMMAND mv -f "$<TARGET_FILE:${target}>.whole" "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()

# Links a target from every component archive, whole (the tests and benchmarks call layers'
# functions that nothing in the product may reference; no file installs anything from a
# static initialiser: InstallCoreHooks does), with the outside libraries the
# components use reaching whoever links the target.
function(cv_link_core_objects name)
  target_include_directories(${name} PUBLIC
    "${CMAKE_SOURCE_DIR}/core/include"
    "${CMAKE_SOURCE_DIR}/core/src"
    "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE
    -Wl,--whole-archive ${CV_ALL_COMPONENTS} -Wl,--no-whole-archive
    ${CMAKE_DL_LIBS})
  foreach(c ${CV_ALL_COMPONENTS})
    get_target_property(libs ${c} INTERFACE_LINK_LIBRARIES)
    if(libs)
      target_link_libraries(${name} PUBLIC ${libs})
    endif()
  endforeach()
  if(CV_USE_LTO)
    set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  add_dependencies(${name} cv_resources)
endfunction()

# The product's own C++ runtime and packed relocations (outside the sanitizer builds), for
# the core library and for the launcher that links the core's objects itself.
function(cv_product_link_options name)
  if(CV_SANITIZE OR CV_FUZZ)
    return()
  endif()
  # The product carries its own copy of the C++ runtime (in the library, hidden by the
  # version script): loading the shared libstdc++ and resolving its thousands of symbols
  # was a fifth of the instructions of a short run's start. No C++ object crosses into the
  # outside libraries opened later (their interfaces are C), so they may bring the shared
  # one. Not in the sanitizer builds, whose runtime wants the shared one.
  target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  # Its thousands of relative relocations packed as bitmaps: a few hundred bytes for
  # the loader to read instead of tens of kilobytes.
  include(CheckLinkerFlag)
  # Asked of the linker the links use (lld when it is there), with its warnings fatal: lld 14
  # only warns that it does not know the flag.
  set(cv_saved_flags "${CMAKE_REQUIRED_FLAGS}")
  if(CV_HAVE_LLD)
    string(APPEND CMAKE_REQUIRED_FLAGS " -fuse-ld=lld")
  endif()
  check_linker_flag(CXX "LINKER:--fatal-warnings,-z,pack-relative-relocs" CV_HAVE_PACKED_RELOCS)
  set(CMAKE_REQUIRED_FLAGS "${cv_saved_flags}")
  if(CV_HAVE_PACKED_RELOCS)
    target_link_options(${name} PRIVATE "LINKER:-z,pack-relative-relocs")
  endif()
  cv_order_start_functions(${name})
  cv_mark_small_zero_data(${name})
  cv_rewrite_in_large_writes(${name})
endfunction()

# A shared library made of every component archive. With a version script it exports
# only the names listed there and everything else binds inside it; without one it
# exports everything (for the tests) and still binds its own calls locally.
function(cv_core_library name versionScript)
  add_library(${name} SHARED "${CMAKE_SOURCE_DIR}/core/cvcore_version.cpp")
  cv_link_core_objects(${name})
  if(versionScript)
    target_link_options(${name} PRIVATE "LINKER:--version-script=${versionScript}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${versionScript}")
    cv_product_link_options(${name})
  else()
    target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions")
  endif()
endfunction()
