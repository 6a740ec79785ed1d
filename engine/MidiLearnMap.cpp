#include "MidiLearnMap.h"
#include "SafeFile.h"

MidiLearnMap::MidiLearnMap (juce::AudioProcessor& ownerProcessor)
    : owner (ownerProcessor)
{
    for (auto& p : paramToCC) p = -1;
    for (auto& c : ccToParam) c = -1;

    setNumParameters();
    clear();
}

void MidiLearnMap::setNumParameters()
{
    const juce::SpinLock::ScopedLockType lock (writerLock);
    numParameters = juce::jmin (maxParameters, owner.getParameters().size());

    for (auto& p : paramToCC)
        p = -1;
}

void MidiLearnMap::clear() noexcept
{
    const juce::SpinLock::ScopedLockType lock (writerLock);
    clearLocked();
}

void MidiLearnMap::clearLocked() noexcept
{
    for (auto& p : paramToCC) p = -1;
    for (auto& c : ccToParam) c = -1;
}

int MidiLearnMap::getControllerFor (int parameterIndex) const noexcept
{
    return juce::isPositiveAndBelow (parameterIndex, numParameters.load()) ? paramToCC[(size_t) parameterIndex].load() : -1;
}

int MidiLearnMap::getParameterFor (int controller) const noexcept
{
    return juce::isPositiveAndBelow (controller, numControllers) ? ccToParam[(size_t) controller].load() : -1;
}

void MidiLearnMap::assign (int p, int c) noexcept
{
    const juce::SpinLock::ScopedLockType lock (writerLock);
    assignLocked (p, c);
}

void MidiLearnMap::assignLocked (int p, int c) noexcept
{
    if (! juce::isPositiveAndBelow (p, numParameters.load()))
        return;

    if (const auto previous = paramToCC[(size_t) p].load(); juce::isPositiveAndBelow (previous, numControllers))
        ccToParam[(size_t) previous] = -1;

    if (! juce::isPositiveAndBelow (c, numControllers))
    {
        paramToCC[(size_t) p] = -1;
    }
    else
    {
        if (const auto q = ccToParam[(size_t) c].load(); juce::isPositiveAndBelow (q, numParameters.load()))
        {
            paramToCC[(size_t) q] = -1;
            markChanged (q);
        }

        paramToCC[(size_t) p] = c;
        ccToParam[(size_t) c] = p;
    }

    markChanged (p); // after the map holds the change, so a save in between can't miss it
}

void MidiLearnMap::markChanged (int parameterIndex) noexcept
{
    changedSinceSave.fetch_or ((juce::uint64) 1 << parameterIndex);
}

void MidiLearnMap::handleController (int controller, int value) noexcept
{
    // Controllers 120 to 127 are channel-mode messages (all sound off, all notes off...), which a
    // host also sends when its transport stops: they never learn or move a parameter.
    if (controller >= firstChannelModeController)
        return;

    // Take the request before assigning, so that a request made meanwhile is kept for the next
    // controller instead of being wiped.
    if (const auto requested = learnRequest.exchange (-1); requested >= 0)
    {
        const juce::SpinLock::ScopedTryLockType lock (writerLock);

        if (lock.isLocked())
        {
            assignLocked (requested, controller);
        }
        else
        {
            // The message thread is changing the map right now: the request stays for the next
            // controller, unless a new request replaced it meanwhile.
            auto none = -1;
            learnRequest.compare_exchange_strong (none, requested);
        }
    }

    const auto p = getParameterFor (controller);

    // The value moves at once; telling the host (whose listeners lock) waits for the message
    // thread, see notifyHostOfMovedParameters.
    if (juce::isPositiveAndBelow (p, juce::jmin (numParameters.load(), owner.getParameters().size())))
    {
        owner.getParameters().getUnchecked (p)->setValue (juce::jlimit (0.0f, 1.0f, (float) value / 127.0f));
        movedParameters.fetch_or ((juce::uint64) 1 << p);
    }
}

void MidiLearnMap::notifyHostOfMovedParameters()
{
    const auto moved = movedParameters.exchange (0);

    for (int p = 0; p < numParameters; ++p)
        if ((moved >> p) & 1)
            if (auto* parameter = owner.getParameters()[p])
                parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

juce::String MidiLearnMap::midiLearnKey (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->getParameterID();

    return parameter.getName (64).removeCharacters (" ");
}

int MidiLearnMap::controllerIn (const juce::XmlElement& element, const juce::String& key)
{
    const auto text = element.getStringAttribute (key).trim();
    return text.isNotEmpty() && text.length() <= 3 && text.containsOnly ("0123456789") ? text.getIntValue() : -1;
}

void MidiLearnMap::loadFromXml (const juce::XmlElement& element)
{
    // Replaced whole: a learn completed meanwhile lands after the load instead of inside it.
    const juce::SpinLock::ScopedLockType lock (writerLock);
    clearLocked();
    const auto& parameters = owner.getParameters();

    for (int p = 0; p < numParameters; ++p)
    {
        auto key = midiLearnKey (*parameters[p]);

        if (! element.hasAttribute (key))
            key = parameters[p]->getName (1024).removeCharacters (" ");

        if (! element.hasAttribute (key))
            continue;

        if (const auto c = controllerIn (element, key); c >= 0)
            assignLocked (p, c);
    }
}

std::unique_ptr<juce::XmlElement> MidiLearnMap::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (settings.productName + "_MidiLearn");
    const auto& parameters = owner.getParameters();

    for (int p = 0; p < numParameters; ++p)
        if (const auto c = paramToCC[(size_t) p].load(); c >= 0)
            element->setAttribute (midiLearnKey (*parameters[p]), c);

    return element;
}

bool MidiLearnMap::saveIfChanged()
{
    auto changed = changedSinceSave.exchange (0);

    if (changed == 0)
        return true;

    const juce::File file (settings.getMidiLearnFile());
    auto onDisk = tamborell::readXmlFile (file);

    // A file that doesn't read gives no mappings of other instances to keep: this instance's
    // whole map is written, and the damaged file is set aside first.
    if (onDisk == nullptr)
    {
        if (file.existsAsFile() && file.getSize() > 0)
            file.moveFileTo (file.getSiblingFile (".vortel-" + file.getFileName() + ".backup").getNonexistentSibling (false));

        changed = ~(juce::uint64) 0;
    }
    auto element = std::make_unique<juce::XmlElement> (settings.productName + "_MidiLearn");
    const auto& parameters = owner.getParameters();

    for (int p = 0; p < numParameters; ++p)
    {
        const auto key = midiLearnKey (*parameters[p]);
        const auto mine = (changed >> p) & 1;
        const auto c = mine ? paramToCC[(size_t) p].load() : controllerIn (*onDisk, key);

        if (c >= 0 && c < numControllers)
            element->setAttribute (key, c);
    }

    // A controller this instance just gave to one parameter is taken from any other in the file.
    for (int p = 0; p < numParameters; ++p)
    {
        if ((changed >> p) & 1)
            continue;

        const auto key = midiLearnKey (*parameters[p]);
        const auto c = element->getIntAttribute (key, -1);

        if (c >= 0 && getParameterFor (c) >= 0 && getParameterFor (c) != p && ((changed >> getParameterFor (c)) & 1))
            element->removeAttribute (key);
    }

    if (tamborell::writeXmlFile (*element, file))
        return true;

    changedSinceSave.fetch_or (changed); // try again with the next save
    return false;
}

void MidiLearnMap::loadFile()
{
    if (const auto element = tamborell::readXmlFile (juce::File (settings.getMidiLearnFile())))
    {
        loadFromXml (*element);
        changedSinceSave = 0;

        // A file in an older form (keyed by names, or holding clashes) is rewritten as the map
        // now stands, keyed by parameter ID; a file already in that form is left alone.
        if (! createXml()->isEquivalentTo (element.get(), false))
        {
            changedSinceSave = ~(juce::uint64) 0;
            saveIfChanged();
        }
    }
}
