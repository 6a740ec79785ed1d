// What the plug-in and the maker's notification server agree on: where the document lives, its
// root tag and attribute names, the word that marks a notice as new, and the words of a tag that
// choose a row's icon. Everything about the document is in this one place.
#pragma once

#include "PluginIdentity.h"
#include "engine/MakerSettingsKeys.h"

#ifndef TAMBORELL_NOTIFICATION_SERVER
 #error "The build sets TAMBORELL_NOTIFICATION_SERVER, the notification server's base address"
#endif

namespace vortel::notification
{
    /** The base address; the document's address is this followed by the identifier and ".qmn". */
    inline constexpr const char* serverAddress = TAMBORELL_NOTIFICATION_SERVER;

    /** The name under which the server keeps this product's document. */
    inline constexpr const char* productIdentifier = "Tamborell";

    inline constexpr const char* documentExtension = ".qmn";

    inline constexpr const char* rootTag = "QuillmereNotice";
    inline constexpr const char* versionAttribute = "version";
    inline constexpr const char* tagAttribute = "tag";

    /** A tag holding this word (exactly so) makes the notice count as unread. */
    inline constexpr const char* newMarker = "NEW";

    /** Words of a tag, in any letter case: the first gives the download icon, the second the
        face; any other tag gets the newspaper. */
    inline constexpr const char* downloadIconWord = "update";
    inline constexpr const char* faceIconWord = "info";

    /** The running version, against which the document's version is compared. */
    inline constexpr const char* runningVersion = tamborell::identity::version;

    /** The maker's site; the notice's link is built from it here, never taken from the server. */
    inline constexpr const char* siteAddress = tamborell::identity::url;
    inline constexpr const char* accountPath = "/account/?source=pni";

    /** Set (to anything) in a program's environment, this keeps every instance it loads
        offline, whatever the switch says: a fresh cache is still shown, but nothing is fetched.
        For build machines and tests. */
    inline constexpr const char* offEnvironmentVariable = "QUILLMERE_NO_NOTIFICATIONS";
}
