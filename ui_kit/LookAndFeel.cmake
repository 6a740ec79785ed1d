# The look-and-feel and the small panels, with the embedded Open Sans subsets and the resize-corner icon.
juce_add_binary_data (TamborellFonts
    HEADER_NAME TamborellFonts.h
    NAMESPACE TamborellFonts
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/fonts/OpenSans-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/resources/fonts/OpenSans-Bold.ttf"
        "${CMAKE_SOURCE_DIR}/resources/icons/resize-corner.svg")
set_target_properties (TamborellFonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries (Tamborell PRIVATE TamborellFonts)

target_sources (Tamborell PRIVATE
    "${CMAKE_CURRENT_LIST_DIR}/VortelLookAndFeel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/LoadingOverlay.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/VortelTopBox.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/VortelBubble.cpp")
