# The filmstrip knob with its value bubble and value-entry bubble.
target_sources (Tamborell PRIVATE "${CMAKE_CURRENT_LIST_DIR}/VortelKnob.cpp" "${CMAKE_CURRENT_LIST_DIR}/VortelKnobBubbles.cpp")
