# Units of several sources. Most of a source's compile time here is spent on
# the standard library's and Qt's headers and on the inline code they bring,
# the same in nearly every source; a unit of eight sources reads and compiles
# them once. So the libraries and the tests are compiled a few sources to a
# unit: about a third of the processor time of one source at a time.
#
# The units are written here rather than by CMake's own unity build, whose
# units name each source by its absolute path: their text, and so the
# compiler cache's key, would differ in every clone's folder. Ours name the
# sources from the top of the tree, which is on the include path.
#
# Which sources share a unit changes as sources come and go, so no two
# sources of one library or test program define the same name at file scope
# (in an anonymous namespace or static), and a source's "using namespace" and
# macros must not change what the next source means. A batch of 0 compiles
# each library and test program as one unit, which shows every such clash at
# once; TOLVANE_UNITY=OFF compiles each source on its own (quicker to rebuild
# after a change of one source, three times as long from nothing).
option(TOLVANE_UNITY "Compile the libraries a few sources to a unit" ON)
set(TOLVANE_UNITY_BATCH 8 CACHE STRING "Library sources to a unit (0: a whole library)")

# Writes the units of `sources`, `batch_size` to a unit (0: all), and adds
# them to the list named by units_var.
function(tolvane_write_units target sources batch_size units_var)
  set(units ${${units_var}})
  set(batch)
  set(count 0)
  foreach(src ${sources} "")
    if(src)
      file(RELATIVE_PATH from_top ${CMAKE_SOURCE_DIR} ${src})
      string(APPEND batch "#include \"${from_top}\"\n")
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER 0 AND (NOT src OR count EQUAL batch_size))
      list(LENGTH units n)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${n}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "${batch}" @ONLY)
      list(APPEND units ${unit})
      set(batch)
      set(count 0)
    endif()
  endforeach()
  set(${units_var} ${units} PARENT_SCOPE)
endfunction()

# Compiles the library `target` (made in the calling folder) in units. Its
# headers stay among its sources, so that moc still finds its classes.
function(tolvane_unity_library target)
  if(NOT TOLVANE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(kept)
  set(cpp)
  foreach(src ${sources})
    if(src MATCHES "\\.cpp$")
      list(APPEND cpp ${src})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  list(LENGTH cpp n)
  if(n LESS 2)
    return()
  endif()
  set(units)
  tolvane_write_units(${target} "${cpp}" ${TOLVANE_UNITY_BATCH} units)
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
  # A source's types of an anonymous namespace are a header's to the compiler
  # once a unit includes the source; they stay the source's own.
  # GCC holds back inlining in a unit it counts as large (past
  # large-unit-insns): a unit of eight sources is, where each source alone
  # was not, and the script engine's loops ran a quarter slower for it. The
  # bound is raised so that a unit inlines as its sources did alone.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage --param=large-unit-insns=10000000>)
endfunction()
