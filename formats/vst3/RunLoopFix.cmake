# JUCE 7.0.5's VST3 wrapper keeps the host run loops of all open editors in one multiset, and
# closing an editor erases every entry of its run loop, not just its own. With two instances open
# in one host, closing one editor detaches the other from the host's run loop and it stops
# responding. The wrapper is compiled from a copy in the build folder that erases one entry.
get_target_property (vst3_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list (FILTER vst3_wrapper_sources INCLUDE REGEX "juce_audio_plugin_client_VST3\\.cpp$")
list (GET vst3_wrapper_sources 0 vst3_wrapper_entry)
get_filename_component (plugin_client_folder "${vst3_wrapper_entry}" DIRECTORY)

file (READ "${plugin_client_folder}/VST3/juce_VST3_Wrapper.cpp" wrapper_text)
set (erase_all "hostRunLoops.erase (runLoop);")
set (erase_one "if (const auto entry = hostRunLoops.find (runLoop); entry != hostRunLoops.end()) hostRunLoops.erase (entry);")
string (FIND "${wrapper_text}" "${erase_all}" erase_position)

if (erase_position EQUAL -1)
    message (STATUS "VST3 wrapper: run-loop fix not needed for this JUCE")
else()
    string (REPLACE "${erase_all}" "${erase_one}" wrapper_text "${wrapper_text}")
    string (REPLACE "#include \"../utility/" "#include \"${plugin_client_folder}/utility/" wrapper_text "${wrapper_text}")
    set (fixed_wrapper "${CMAKE_BINARY_DIR}/vst3-wrapper/juce_VST3_Wrapper.cpp")
    # Written through a copy so that an unchanged text leaves the file, and the build, alone.
    file (WRITE "${CMAKE_BINARY_DIR}/vst3-wrapper/candidate.cpp" "${wrapper_text}")
    configure_file ("${CMAKE_BINARY_DIR}/vst3-wrapper/candidate.cpp" "${fixed_wrapper}" COPYONLY)
    set_property (TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${fixed_wrapper}")
endif()
