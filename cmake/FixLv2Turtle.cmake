# Corrects the Turtle files the framework writes into the LV2 bundle.
#
#   cmake -DLV2_BUNDLE_DIR=<bundle folder> [-DLV2_PLUGIN_CLASSES=lv2:DelayPlugin] -P FixLv2Turtle.cmake
#
# Scale points: JUCE 7.0.5 writes lv2:minimum / lv2:maximum as plain values but each scale
# point's rdf:value normalised (i / (count - 1)), so hosts label choices wrongly and send 0..1
# from their menus. Scale point i becomes minimum + i; with whole-number ranges stepped by one,
# that is exactly minimum + v * (maximum - minimum). Points already plain are left as they are.
# Only the rdf:value lines of lv2:scalePoint lists are touched.
#
# Besides: enumerations that are not toggles are marked lv2:integer; the plug-in is typed as a
# doap:Project (which its doap:maintainer and doap:release need) and as LV2_PLUGIN_CLASSES; the
# maintainer's e-mail becomes a mailto: address (or goes, when empty) instead of a link to the
# document itself; and the UI description no longer lists a feature as extension data or an
# extension as a feature.
#
# Every rewrite leaves its own output alone, so running the script twice changes nothing.
cmake_minimum_required(VERSION 3.22)

if(NOT LV2_BUNDLE_DIR OR NOT IS_DIRECTORY "${LV2_BUNDLE_DIR}")
  message(FATAL_ERROR "LV2_BUNDLE_DIR '${LV2_BUNDLE_DIR}' is not a folder")
endif()

# True when `text` is the whole number `expected`, written "2" or "2.0".
function(_kelo_is_whole_number text expected out)
  set(${out} FALSE PARENT_SCOPE)
  if(text MATCHES "^(-?[0-9]+)(\\.0*)?$")
    math(EXPR number "${CMAKE_MATCH_1}")
    if(number EQUAL expected)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# True when the decimal `text` is index / lastIndex, to well within the six digits it is printed with.
function(_kelo_is_normalised_step text index lastIndex out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT text MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    return()
  endif()
  set(whole "${CMAKE_MATCH_1}")
  set(fraction "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "0+$" "" fraction "${fraction}")
  string(LENGTH "${fraction}" digits)
  if(digits GREATER 12)
    return()
  endif()
  set(scale 1)
  if(digits GREATER 0)
    foreach(unused RANGE 1 ${digits})
      math(EXPR scale "${scale} * 10")
    endforeach()
  endif()
  if(fraction STREQUAL "")
    set(fraction 0)
  endif()
  # Drop leading zeros; a REGEX REPLACE on "^0+" would re-anchor after each match.
  string(REGEX MATCH "[1-9][0-9]*$|0$" fraction "${fraction}")
  # |v * lastIndex - index| <= 1/100, in units of 1/scale.
  math(EXPR error "(${whole} * ${scale} + ${fraction}) * ${lastIndex} - ${index} * ${scale}")
  if(error LESS 0)
    math(EXPR error "0 - ${error}")
  endif()
  math(EXPR error "${error} * 100")
  if(NOT error GREATER scale)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Returns `statement` with its scale points written as plain values.
function(_kelo_fix_statement statement out)
  string(FIND "${statement}" "\n\tlv2:scalePoint " listStart)
  if(listStart EQUAL -1)
    set(${out} "${statement}" PARENT_SCOPE)
    return()
  endif()

  string(REGEX MATCH "^[^\n]*" subject "${statement}")
  if(NOT statement MATCHES "\n\tlv2:minimum ([^ \t\n;]+)")
    message(FATAL_ERROR "${subject}: scale points without lv2:minimum")
  endif()
  set(minimum "${CMAKE_MATCH_1}")
  if(NOT statement MATCHES "\n\tlv2:maximum ([^ \t\n;]+)")
    message(FATAL_ERROR "${subject}: scale points without lv2:maximum")
  endif()
  set(maximum "${CMAKE_MATCH_1}")
  if(NOT minimum MATCHES "^-?[0-9]+(\\.0*)?$" OR NOT maximum MATCHES "^-?[0-9]+(\\.0*)?$")
    message(FATAL_ERROR "${subject}: range ${minimum}..${maximum} is not whole-numbered")
  endif()
  string(REGEX REPLACE "\\.0*$" "" minimum "${minimum}")
  string(REGEX REPLACE "\\.0*$" "" maximum "${maximum}")

  string(SUBSTRING "${statement}" 0 ${listStart} head)
  string(SUBSTRING "${statement}" ${listStart} -1 rest)
  string(REGEX MATCHALL "\n\t\trdf:value " valueLines "${rest}")
  list(LENGTH valueLines count)
  math(EXPR lastIndex "${count} - 1")
  math(EXPR span "${maximum} - ${minimum}")
  if(count LESS 2 OR NOT span EQUAL lastIndex)
    message(FATAL_ERROR "${subject}: ${count} scale points do not step by one from ${minimum} to ${maximum}")
  endif()

  set(fixed "${head}")
  set(index 0)
  while(TRUE)
    string(FIND "${rest}" "\n\t\trdf:value " at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR valueStart "${at} + 13")
    string(SUBSTRING "${rest}" 0 ${valueStart} before)
    string(SUBSTRING "${rest}" ${valueStart} -1 rest)
    if(NOT rest MATCHES "^([^ \t\n;]+) ;\n")
      message(FATAL_ERROR "${subject}: unexpected scale point line")
    endif()
    set(value "${CMAKE_MATCH_1}")
    string(LENGTH "${value}" valueLength)
    string(SUBSTRING "${rest}" ${valueLength} -1 rest)

    math(EXPR plain "${minimum} + ${index}")
    _kelo_is_whole_number("${value}" ${plain} alreadyPlain)
    if(NOT alreadyPlain)
      _kelo_is_normalised_step("${value}" ${index} ${lastIndex} normalised)
      if(NOT normalised)
        message(FATAL_ERROR "${subject}: scale point ${index} is ${value}, neither ${plain} nor ${index}/${lastIndex}")
      endif()
      set(value "${plain}")
    endif()
    string(APPEND fixed "${before}${value}")
    math(EXPR index "${index} + 1")
  endwhile()
  string(APPEND fixed "${rest}")
  set(${out} "${fixed}" PARENT_SCOPE)
endfunction()

# Returns `text` with the rewrites that are not about scale points.
function(_kelo_fix_descriptions text out)
  string(REPLACE "\tlv2:portProperty lv2:enumeration ;\n" "\tlv2:portProperty lv2:enumeration , lv2:integer ;\n"
    text "${text}")

  set(classes "")
  foreach(class IN LISTS LV2_PLUGIN_CLASSES)
    string(APPEND classes " , ${class}")
  endforeach()
  string(REPLACE "\ta lv2:Plugin ;\n\tdoap:name " "\ta lv2:Plugin${classes} , doap:Project ;\n\tdoap:name "
    text "${text}")

  string(REGEX REPLACE "\n\t\tfoaf:mbox <> ;" "" text "${text}")
  string(REGEX REPLACE "\n\t\tfoaf:mbox <([^:>]+)> ;" "\n\t\tfoaf:mbox <mailto:\\1> ;" text "${text}")

  # ui:noUserResize is a feature, opts:interface an extension.
  string(REPLACE "\t\tui:noUserResize ,\n\t\tui:resize ;\n\n\tlv2:requiredFeature"
                 "\t\tui:resize ;\n\n\tlv2:requiredFeature" text "${text}")
  string(REPLACE "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(GLOB ttl_files "${LV2_BUNDLE_DIR}/*.ttl")
foreach(ttl IN LISTS ttl_files)
  file(READ "${ttl}" original)
  # Statements are separated by blank lines; walk them without CMake lists, which the
  # document's ';' and '[' would break apart.
  set(rest "${original}")
  set(result "")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n\n" end)
    if(end EQUAL -1)
      set(statement "${rest}")
      set(rest "")
    else()
      math(EXPR end "${end} + 2")
      string(SUBSTRING "${rest}" 0 ${end} statement)
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    _kelo_fix_statement("${statement}" statement)
    string(APPEND result "${statement}")
  endwhile()
  _kelo_fix_descriptions("${result}" result)
  if(NOT result STREQUAL original)
    file(WRITE "${ttl}" "${result}")
    message(STATUS "Corrected ${ttl}")
  endif()
endforeach()
