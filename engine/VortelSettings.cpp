/*
 * Resolves the product's folders and files under a shared data root and holds two settings
 * documents in memory, each a single XML element whose attributes are the keys. The plain getters
 * and setters reach a document through company() or product(), which load it on first use; a
 * changed value gets to the disk only when a save follows. Loading remembers a file it couldn't
 * parse, and saving moves that file aside before it writes. Without a data root the folders are
 * empty juce::File objects, the paths are empty strings and saving returns false.
 */
#include "VortelSettings.h"
#include "PluginIdentity.h"
#include "SafeFile.h"
#include "platform/DataRoot.h"

namespace
{
    // Between the data root and the product's name in the presets root.
    const char* const presetsSubPath = "Presets";

    // A file or folder inside a folder; nothing inside nothing, where juce::File would name a
    // place at the top of the file system.
    juce::File inside (const juce::File& folder, const juce::String& name)
    {
        return folder == juce::File() ? juce::File() : folder.getChildFile (name);
    }
}

// Both names end up in folder and file names, and productName also begins an XML tag name, where a
// space isn't allowed.
VortelSettings::VortelSettings()
    : productName (juce::String (tamborell::identity::name).removeCharacters (" ")),
      makerName (juce::String (tamborell::identity::vendor).removeCharacters (" "))
{
}

VortelSettings::~VortelSettings() = default;

juce::File VortelSettings::ensureFolder (const juce::File& folder)
{
    auto result = folder;

    // Resolved before the test below, so that for a link whose target is missing the target is
    // created, not a folder at the link's own path.
    if (result.isSymbolicLink())
        result = result.getLinkedTarget();

    if (result.getFullPathName().isNotEmpty() && ! result.isDirectory())
        result.createDirectory();

    return result;
}

juce::File VortelSettings::getBaseFolder() const
{
    // Without a home folder there is no data root: nothing is read or written.
    return ensureFolder (inside (tamborell::platform::sharedDocumentsFolder(), makerName));
}

juce::File VortelSettings::getSettingsFolder() const { return ensureFolder (inside (getBaseFolder(), "Settings")); }
juce::File VortelSettings::getTempFolder() const     { return ensureFolder (inside (getBaseFolder(), "Temp")); }

juce::File VortelSettings::getPresetsFolder() const
{
    // The middle folder gets no ensureFolder of its own, because createDirectory also makes
    // missing parents. The result ends in Quillmere/Presets/Tamborell.
    return ensureFolder (inside (inside (getBaseFolder(), presetsSubPath), productName));
}

// The two settings files share a folder and an extension, so they stay apart only while
// productName and makerName differ: Tamborell.qms and Quillmere.qms.
juce::String VortelSettings::getProductSettingsFile() const { return inside (getSettingsFolder(), productName + ".qms").getFullPathName(); }
juce::String VortelSettings::getCompanySettingsFile() const { return inside (getSettingsFolder(), makerName + ".qms").getFullPathName(); }
juce::String VortelSettings::getMidiLearnFile() const       { return inside (getSettingsFolder(), productName + ".qmm").getFullPathName(); }

juce::String VortelSettings::getNewsFile() const
{
    return inside (ensureFolder (inside (getTempFolder(), "News")), productName + ".qmn").getFullPathName();
}

std::unique_ptr<juce::XmlElement> VortelSettings::sortedAttributeCopy (const juce::XmlElement& element)
{
    std::vector<std::pair<juce::String, juce::String>> attributes;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        attributes.emplace_back (element.getAttributeName (i), element.getAttributeValue (i));

    // Code point by code point, so upper case sorts before lower case.
    std::stable_sort (attributes.begin(), attributes.end(), [] (const auto& a, const auto& b)
                      { return a.first.compare (b.first) < 0; });

    // Child elements and text aren't copied, so what a settings file holds below its root is gone
    // from the loaded document and from the next save.
    auto copy = std::make_unique<juce::XmlElement> (element.getTagName());

    for (const auto& [name, value] : attributes)
        copy->setAttribute (name, value);

    return copy;
}

// Replaces the cached document, so a reference from an earlier load of it dangles afterwards and
// changes not yet saved are lost.
juce::XmlElement& VortelSettings::load (std::unique_ptr<juce::XmlElement>& element, const juce::String& path, const juce::String& rootTag)
{
    const juce::File file (path);

    if (path.isNotEmpty())
        tamborell::createEmptyFile (file);

    auto parsed = tamborell::readXmlFile (file);

    // A file that holds something but doesn't read is set aside before a save replaces it.
    if (parsed == nullptr && file.existsAsFile() && file.getSize() > 0)
        damagedFiles.addIfNotAlreadyThere (path);

    // rootTag names a fresh document only; a parsed file keeps the tag it came with.
    element = parsed != nullptr ? sortedAttributeCopy (*parsed) : std::make_unique<juce::XmlElement> (rootTag);
    return *element;
}

bool VortelSettings::save (const juce::XmlElement* element, const juce::String& path)
{
    if (element == nullptr || path.isEmpty())
        return false;

    // A damaged file is kept, renamed aside under a name of its own, so that it is never wiped.
    const juce::File file (path);

    if (damagedFiles.contains (path) && file.existsAsFile())
    {
        // Tamborell.qms goes to .vortel-Tamborell.qms.backup, or to a numbered variant when that
        // name is taken, so an earlier backup survives.
        const auto backup = file.getSiblingFile (".vortel-" + file.getFileName() + ".backup").getNonexistentSibling (false);

        // Nothing is written when the rename fails, and the path stays listed, so the next save
        // tries again.
        if (! file.moveFileTo (backup))
            return false;

        damagedFiles.removeString (path);
    }

    return tamborell::writeXmlFile (*element, file);
}

juce::XmlElement& VortelSettings::loadCompanySettings() { return load (companySettings, getCompanySettingsFile(), "QUILLMERE_GLOBAL_SETTINGS"); }
juce::XmlElement& VortelSettings::loadProductSettings() { return load (productSettings, getProductSettingsFile(), productName + "_GLOBAL_SETTINGS"); }

bool VortelSettings::saveCompanySettings() { return save (companySettings.get(), getCompanySettingsFile()); }
bool VortelSettings::saveProductSettings() { return save (productSettings.get(), getProductSettingsFile()); }

juce::XmlElement& VortelSettings::company() { return companySettings != nullptr ? *companySettings : loadCompanySettings(); }
juce::XmlElement& VortelSettings::product() { return productSettings != nullptr ? *productSettings : loadProductSettings(); }

bool VortelSettings::getCompanyBool (const juce::String& key, bool defaultValue) { return company().getBoolAttribute (key, defaultValue); }
void VortelSettings::setCompanyInt (const juce::String& key, int value)          { company().setAttribute (key, value); }

bool VortelSettings::writeCompanyInt (const juce::String& key, int value)
{
    // The reload also drops values set with setCompanyInt but not saved yet.
    loadCompanySettings().setAttribute (key, value);
    return saveCompanySettings();
}

int VortelSettings::getProductInt (const juce::String& key, int defaultValue)          { return product().getIntAttribute (key, defaultValue); }
bool VortelSettings::getProductBool (const juce::String& key, bool defaultValue)       { return product().getBoolAttribute (key, defaultValue); }
double VortelSettings::getProductDouble (const juce::String& key, double defaultValue) { return product().getDoubleAttribute (key, defaultValue); }
bool VortelSettings::hasProductKey (const juce::String& key)                           { return product().hasAttribute (key); }
void VortelSettings::setProductInt (const juce::String& key, int value)                { product().setAttribute (key, value); }
void VortelSettings::setProductDouble (const juce::String& key, double value)          { product().setAttribute (key, value); }
