# The skin image store: the 36 skin pictures embedded in index order (the order is the store's
# image index, so it must not be sorted or globbed), and the store itself.
set (skin_folder "${CMAKE_CURRENT_LIST_DIR}/../resources/skin")

juce_add_binary_data (TamborellSkin
    HEADER_NAME TamborellSkin.h
    NAMESPACE TamborellSkin
    SOURCES
        ${skin_folder}/00-background.png
        ${skin_folder}/01-bassdrum-volume.png
        ${skin_folder}/02-bassdrum-pan.png
        ${skin_folder}/03-bassdrum-pitch.png
        ${skin_folder}/04-congalow-volume.png
        ${skin_folder}/05-congalow-pan.png
        ${skin_folder}/06-congalow-pitch.png
        ${skin_folder}/07-congahigh-volume.png
        ${skin_folder}/08-congahigh-pan.png
        ${skin_folder}/09-congahigh-pitch.png
        ${skin_folder}/10-bongo-volume.png
        ${skin_folder}/11-bongo-pan.png
        ${skin_folder}/12-bongo-pitch.png
        ${skin_folder}/13-claves-volume.png
        ${skin_folder}/14-claves-pan.png
        ${skin_folder}/15-claves-pitch.png
        ${skin_folder}/16-maracas-volume.png
        ${skin_folder}/17-maracas-pan.png
        ${skin_folder}/18-maracas-pitch.png
        ${skin_folder}/19-drive.png
        ${skin_folder}/20-reverb.png
        ${skin_folder}/21-master.png
        ${skin_folder}/22-power-on.png
        ${skin_folder}/23-power-off.png
        ${skin_folder}/24-play-on.png
        ${skin_folder}/25-play-off.png
        ${skin_folder}/26-mute-on.png
        ${skin_folder}/27-mute-off.png
        ${skin_folder}/28-solo-on.png
        ${skin_folder}/29-solo-off.png
        ${skin_folder}/30-randomize-on.png
        ${skin_folder}/31-randomize-off.png
        ${skin_folder}/32-cycle-on.png
        ${skin_folder}/33-cycle-off.png
        ${skin_folder}/34-clear-on.png
        ${skin_folder}/35-clear-off.png)
set_target_properties (TamborellSkin PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries (Tamborell PRIVATE TamborellSkin)

target_sources (Tamborell PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SharedData.cpp)
