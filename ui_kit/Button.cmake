# The image button of the plug-in window, with the lock badge and its parameter context menu.
target_sources (Tamborell PRIVATE "${CMAKE_CURRENT_LIST_DIR}/VortelButton.cpp")
