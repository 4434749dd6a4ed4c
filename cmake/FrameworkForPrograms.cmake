# The framework compiled once for the project's programs that do not link the plug-in's
# code: the real-host checks (tests/host) and the logo tool (tools/logo). Plug-in hosting
# is switched on, which the programs that do not host leave unused. Nothing here depends on
# the plug-in, so a parallel build compiles it alongside the plug-in instead of after it.
#
# Link it with `target_link_libraries(<program> PRIVATE kelo_framework_for_programs)`.

add_library(kelo_framework_for_programs STATIC)

target_link_libraries(kelo_framework_for_programs
  PRIVATE
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_gui_extra
  PUBLIC
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

target_compile_definitions(kelo_framework_for_programs
  PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0)

# The programs see the framework exactly as it was compiled.
target_compile_definitions(kelo_framework_for_programs
  INTERFACE $<TARGET_PROPERTY:kelo_framework_for_programs,COMPILE_DEFINITIONS>)
target_include_directories(kelo_framework_for_programs
  INTERFACE $<TARGET_PROPERTY:kelo_framework_for_programs,INCLUDE_DIRECTORIES>)

# The LV2 host libraries compiled in with the framework trip GCC's format checks in their
# own error messages.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kelo_framework_for_programs PRIVATE -Wno-format-overflow)
endif()

