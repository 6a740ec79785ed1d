# What the knobs and parameter buttons share: their context menu and the padlock pictures.
juce_add_binary_data (TamborellWidgets
    HEADER_NAME TamborellWidgets.h
    NAMESPACE TamborellWidgets
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/skin/padlock-badge.png"
        "${CMAKE_SOURCE_DIR}/resources/icons/padlock-closed.svg"
        "${CMAKE_SOURCE_DIR}/resources/icons/padlock-open.svg")
set_target_properties (TamborellWidgets PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries (Tamborell PRIVATE TamborellWidgets)

target_sources (Tamborell PRIVATE "${CMAKE_CURRENT_LIST_DIR}/ParameterMenu.cpp")
