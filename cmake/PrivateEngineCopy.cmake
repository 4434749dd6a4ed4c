# Joins the objects of the engine's AVX2 build into one relocatable object that shares no
# code with the rest of the program. Its own symbols carry the renamed namespace; the
# standard library's inline functions and templates that it instantiates for plain types
# (std::vector<float> and the like) would carry the same names as everyone else's, and the
# linker would keep one copy for the whole program, perhaps this one, which the baseline
# build and the framework would then call on processors without AVX2. They, and the COMDAT
# groups they sit in, get a prefix of their own; weak data may stay shared; any other
# shared symbol, or a static initialiser (which runs at load, on every processor), stops
# the build.
#   cmake -DOBJECTS=a.o|b.o -DOUTPUT=copy.o -DLINKER=ld -DNM=nm -DOBJCOPY=objcopy
#         -DNAMESPACE=keloecho_avx2 [-DINSTRUMENTED=ON] -P PrivateEngineCopy.cmake
# INSTRUMENTED (sanitizer and coverage builds, never shipped) allows their module constructors
# and bookkeeping symbols.

string(REPLACE "|" ";" objects "${OBJECTS}")
set(joined "${OUTPUT}.joined.o")
execute_process(COMMAND "${LINKER}" -r -o "${joined}" ${objects} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not join the AVX2 build's objects")
endif()

function(defined_symbols object result)
  execute_process(COMMAND "${NM}" --defined-only "${object}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

set(prefix "${NAMESPACE}_")
set(renames "")
set(shared "")
defined_symbols("${joined}" lines)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z?]) (.+)$")
    continue()
  endif()
  set(type "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(name MATCHES "^_GLOBAL__sub_I|__cxx_global_var_init")
    list(APPEND shared "${type} ${name}")
  elseif(type MATCHES "^[NVu]$" OR name MATCHES "${NAMESPACE}")
    # Debug symbols, and weak or unique data (the same bytes whichever copy the linker keeps).
    continue()
  elseif(type STREQUAL "W" OR type STREQUAL "n")
    # Weak code, and the names of the COMDAT groups (a constructor's or destructor's group
    # is named after a symbol of its own, which nm shows as n).
    string(APPEND renames "${name} ${prefix}${name}\n")
  elseif(type MATCHES "^[A-Zu]$")
    list(APPEND shared "${type} ${name}")
  endif()
endforeach()

if(shared AND NOT INSTRUMENTED)
  list(JOIN shared "\n  " shown)
  message(FATAL_ERROR "The AVX2 build of the engine defines symbols outside its namespace, or static initialisers:\n  ${shown}")
endif()

file(WRITE "${OUTPUT}.renames" "${renames}")
execute_process(COMMAND "${OBJCOPY}" "--redefine-syms=${OUTPUT}.renames" "${joined}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} could not rename the AVX2 build's shared symbols")
endif()
file(REMOVE "${joined}")

# Nothing weak outside the namespace and the prefix is left.
defined_symbols("${OUTPUT}" lines)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[Wn] (.+)$" AND NOT CMAKE_MATCH_1 MATCHES "${NAMESPACE}")
    message(FATAL_ERROR "Left shared after renaming: ${CMAKE_MATCH_1}")
  endif()
endforeach()
