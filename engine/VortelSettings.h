// The product's access to its own files on disk: the data folders, created when missing, and
// the two settings documents, one shared by all of the maker's products on the machine and one
// for this product, read lazily with typed getters and setters. Each instance caches both
// documents for itself; a reader that must see another instance's change reloads first.
#pragma once

#include <juce_core/juce_core.h>

class VortelSettings
{
public:
    VortelSettings();
    ~VortelSettings();

    const juce::String productName; // "Tamborell"
    const juce::String makerName;   // "Quillmere"

    juce::File getBaseFolder() const;
    juce::File getSettingsFolder() const;
    juce::File getTempFolder() const;
    juce::File getPresetsFolder() const;

    juce::String getProductSettingsFile() const;
    juce::String getCompanySettingsFile() const;
    juce::String getMidiLearnFile() const;
    juce::String getNewsFile() const;

    juce::XmlElement& loadCompanySettings();
    juce::XmlElement& loadProductSettings();
    bool saveCompanySettings();
    bool saveProductSettings();

    bool getCompanyBool (const juce::String& key, bool defaultValue);
    void setCompanyInt (const juce::String& key, int value);

    /** Reloads the maker-wide file, sets one key and saves at once, so that no other instance's
        change to another key is undone. */
    bool writeCompanyInt (const juce::String& key, int value);

    int getProductInt (const juce::String& key, int defaultValue);
    bool getProductBool (const juce::String& key, bool defaultValue);
    double getProductDouble (const juce::String& key, double defaultValue);
    bool hasProductKey (const juce::String& key);
    void setProductInt (const juce::String& key, int value);
    void setProductDouble (const juce::String& key, double value);

    /** Follows a folder that is a link to its target and creates the folder when missing. */
    static juce::File ensureFolder (const juce::File& folder);

    /** A copy of an element's tag and attributes, the attributes in ascending name order. */
    static std::unique_ptr<juce::XmlElement> sortedAttributeCopy (const juce::XmlElement& element);

private:
    juce::XmlElement& load (std::unique_ptr<juce::XmlElement>& element, const juce::String& path, const juce::String& rootTag);
    bool save (const juce::XmlElement* element, const juce::String& path);
    juce::XmlElement& company();
    juce::XmlElement& product();

    std::unique_ptr<juce::XmlElement> productSettings, companySettings;
    juce::StringArray damagedFiles; // read but unreadable; set aside before they are replaced

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelSettings)
};
