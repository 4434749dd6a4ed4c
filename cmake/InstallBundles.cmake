# Install rules for the VST3 and LV2 bundles. Without a prefix of one's own they go where a
# user's hosts look (~/.vst3 and ~/.lv2); with one (`cmake --install <build> --prefix DIR`
# or CMAKE_INSTALL_PREFIX at configure time) into DIR/lib/vst3 and DIR/lib/lv2. The choice
# is made when installing, so an install-time --prefix is honoured. CMake's default prefix,
# /usr/local, counts as none given; configure with -DKELO_INSTALL_USER_FOLDERS=OFF to
# install there.
option(KELO_INSTALL_USER_FOLDERS "Install into ~/.vst3 and ~/.lv2 unless a prefix is given" ON)

set(kelo_bundles)
foreach(format VST3 LV2)
  if(TARGET KeloTapeEcho_${format})
    # The bundle folder, as a generator expression.
    get_target_property(artefact KeloTapeEcho_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    string(TOLOWER ${format} kind)
    list(APPEND kelo_bundles "${kind}|${artefact}")
  endif()
endforeach()

# CMake flags its default only on a build folder's first configure, hence spelled out too.
set(kelo_default_install_prefix "/usr/local")
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(kelo_default_install_prefix "${CMAKE_INSTALL_PREFIX}")
endif()
if(NOT KELO_INSTALL_USER_FOLDERS)
  set(kelo_default_install_prefix "")
endif()

foreach(bundle IN LISTS kelo_bundles)
  string(REPLACE "|" ";" bundle "${bundle}")
  list(GET bundle 0 kind)
  list(GET bundle 1 path)
  install(CODE "
    if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"${kelo_default_install_prefix}\")
      set(kelo_destination \"\$ENV{HOME}/.${kind}\")
    else()
      set(kelo_destination \"\${CMAKE_INSTALL_PREFIX}/lib/${kind}\")
    endif()
    # A bundle left by an older build goes first, so none of its files outlive it.
    get_filename_component(kelo_bundle_name \"${path}\" NAME)
    file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${kelo_destination}/\${kelo_bundle_name}\")
    file(INSTALL DESTINATION \"\${kelo_destination}\" TYPE DIRECTORY FILES \"${path}\" USE_SOURCE_PERMISSIONS)
  ")
endforeach()
