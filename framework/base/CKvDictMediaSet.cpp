#include "framework/base/CKvDictMediaSet.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/LdContainer.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr char kKinds[] = {kSlotPicture, kSlotSound};

// A media name of the engine's text as the loader keys it.
std::u16string WideName(const std::string& engineName)
{
    std::u16string wide(engineName.size() + 1, u'\0'); // one unit per byte at most
    NarrowToWide(engineName.c_str(), wide.data(), static_cast<INT>(wide.size()), kEncodingEngine);
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    return wide;
}

// A pattern that DictOpenMediaFile expands to exactly this name.
std::string LiteralPattern(const std::string& name)
{
    std::string pattern;
    for (const char ch : name) {
        pattern += ch;
        if (ch == '%')
            pattern += '%';
    }
    return pattern;
}

std::uint8_t& MediaIndex(DictionarySlot& slot, char kind)
{
    return kind == kSlotPicture ? slot.pictureMedia : slot.soundMedia;
}

// The names a loaded dictionary slot opens its container of that kind from, as the engine does
// when it loads the slot: the picture container from the dictionary's name or else the title's
// picture pattern, the sound container from the title's sound pattern. A name the slot keeps
// cut to its field is no name: it could name another file.
std::vector<std::string> SlotMediaNames(
    int setIndex, int direction, const DictionarySlot& slot, char kind)
{
    std::vector<std::string> names;
    if (slot.kind != kSlotData || !slot.data || !slot.title)
        return names;
    if (kind == kSlotPicture) {
        if (std::strlen(slot.name) < kDictSlotNameSize - 1)
            names.push_back(DictMediaName(setIndex, direction, slot.name));
        if (slot.title->pict)
            names.push_back(DictMediaName(setIndex, direction, slot.title->pict->c_str()));
    } else if (slot.title->wave) {
        names.push_back(DictMediaName(setIndex, direction, slot.title->wave->c_str()));
    }
    return names;
}

} // namespace

CKvDictMediaSet& CKvDictMediaSet::Instance()
{
    static CKvDictMediaSet instance;
    return instance;
}

std::vector<CKvDictMediaSet::Installed>::iterator CKvDictMediaSet::Find(int setIndex)
{
    return std::find_if(m_installed.begin(), m_installed.end(),
        [setIndex](const Installed& item) { return item.setIndex == setIndex; });
}

bool CKvDictMediaSet::Install(int setIndex, CKvDirMBXLoader& loader)
{
    if (!DictGetSet(setIndex))
        return false;
    CKvDictMediaSet& self = Instance();
    auto installed = self.Find(setIndex);
    if (installed == self.m_installed.end()) {
        installed = self.m_installed.insert(
            self.m_installed.end(), Installed {setIndex, &loader, {}, {}});
    } else {
        DetachAll(*installed);
        installed->loader = &loader;
        installed->lost.clear(); // the set as it is now is what counts
    }
    AttachAll(*installed);
    CKvMediaSet::Set(&self);
    DictSetMediaObserver(&MediaClosing);
    return true;
}

void CKvDictMediaSet::Uninstall(int setIndex)
{
    CKvDictMediaSet& self = Instance();
    const auto installed = self.Find(setIndex);
    if (installed != self.m_installed.end())
        Forget(installed);
}

void CKvDictMediaSet::Forget(std::vector<Installed>::iterator installed)
{
    CKvDictMediaSet& self = Instance();
    DetachAll(*installed);
    self.m_installed.erase(installed);
    if (!self.m_installed.empty())
        return;
    if (CKvMediaSet::Get() == &self)
        CKvMediaSet::Set(nullptr);
    DictSetMediaObserver(nullptr);
}

void CKvDictMediaSet::MediaClosing(int setIndex, int mediaIndex)
{
    CKvDictMediaSet& self = Instance();
    const auto installed = self.Find(setIndex);
    if (installed == self.m_installed.end())
        return;
    if (mediaIndex == 0) {
        Forget(installed);
        return;
    }
    const DictionarySet* set = DictGetSet(setIndex);
    if (!set || mediaIndex < 0 || mediaIndex >= kDictMediaTableSize || !set->media[mediaIndex])
        return;
    const LdContainer* container = set->media[mediaIndex]->container.get();
    installed->loader->DetachAttached(container);
    installed->attached.erase(
        std::remove(installed->attached.begin(), installed->attached.end(), container),
        installed->attached.end());
}

void CKvDictMediaSet::SetReopenedText(std::u16string text)
{
    Instance().m_reopenedText = std::move(text);
}

void CKvDictMediaSet::ResetForTests()
{
    CKvDictMediaSet& self = Instance();
    self.m_installed.clear();
    self.m_reopenedText.clear();
    if (CKvMediaSet::Get() == &self)
        CKvMediaSet::Set(nullptr);
    DictSetMediaObserver(nullptr);
}

void CKvDictMediaSet::ReopenContainers(
    const std::vector<std::u16string>& names, CKvDirMBXLoader& loader)
{
    for (Installed& installed : m_installed) {
        if (installed.loader != &loader)
            continue; // another loader's sets
        for (const std::u16string& name : names) {
            if (!IsContainedName(name.c_str(), false))
                continue;
            for (const char kind : kKinds)
                Reopen(installed, name, kind);
        }
    }
}

std::u16string CKvDictMediaSet::ReopenedText() const
{
    return m_reopenedText;
}

void CKvDictMediaSet::AttachAll(Installed& installed)
{
    DictionarySet* set = DictGetSet(installed.setIndex);
    if (!set)
        return;
    for (const std::unique_ptr<MediaFile>& media : set->media) {
        if (media && media->container)
            Attach(installed, media->name, media->kind, media->container.get());
    }
}

void CKvDictMediaSet::DetachAll(Installed& installed)
{
    for (const LdContainer* container : installed.attached)
        installed.loader->DetachAttached(container);
    installed.attached.clear();
}

void CKvDictMediaSet::Attach(
    Installed& installed, const std::string& name, char kind, LdContainer* container)
{
    const std::u16string wide = WideName(name);
    const bool attached = kind == kSlotPicture
        ? installed.loader->AttachContainer(wide.c_str(), container)
        : installed.loader->AttachSoundContainer(wide.c_str(), container);
    if (!attached)
        return; // not a name a URL can give
    if (std::find(installed.attached.begin(), installed.attached.end(), container)
        == installed.attached.end())
        installed.attached.push_back(container);
}

void CKvDictMediaSet::Reopen(Installed& installed, const std::u16string& name, char kind)
{
    const int setIndex = installed.setIndex;
    DictionarySet* set = DictGetSet(setIndex);
    if (!set)
        return;

    // A container of the set under that name: attached again while its file answers, else
    // closed (which detaches it, MediaClosing), to be opened again below.
    for (int index = 1; index < kDictMediaTableSize; ++index) {
        MediaFile* media = set->media[index].get();
        if (!media || media->kind != kind || WideName(media->name) != name)
            continue;
        LdContainer* container = media->container.get();
        if (container && IsContainerReadable(*container)) {
            Attach(installed, media->name, kind, container);
            return;
        }
        Lost lost {media->name, kind, {}, 0};
        for (int slot = 0; slot < static_cast<int>(std::size(set->slots)); ++slot) {
            std::uint8_t& held = MediaIndex(set->slots[slot], kind);
            if (held == index) {
                lost.slots.push_back(slot);
                held = 0;
            }
        }
        const int references = media->references;
        lost.otherReferences = std::max(0, references - static_cast<int>(lost.slots.size()));
        for (int reference = 0; reference < references; ++reference)
            DictCloseMediaFile(setIndex, index); // the last call frees the record
        const auto known = std::find_if(installed.lost.begin(), installed.lost.end(),
            [&lost](const Lost& item) { return item.kind == lost.kind && item.name == lost.name; });
        if (known == installed.lost.end()) {
            installed.lost.push_back(std::move(lost));
        } else {
            known->slots.insert(known->slots.end(), lost.slots.begin(), lost.slots.end());
            known->otherReferences += lost.otherReferences;
        }
        break;
    }

    // Who holds it once it is open: the holders of a container closed as lost, and the
    // dictionary slots that name it but could not open it.
    auto lost = std::find_if(
        installed.lost.begin(), installed.lost.end(), [&name, kind](const Lost& item) {
            return item.kind == kind && WideName(item.name) == name;
        });
    std::string engineName;
    std::vector<int> holders;
    int otherReferences = 0;
    if (lost != installed.lost.end()) {
        engineName = lost->name;
        holders = lost->slots;
        otherReferences = lost->otherReferences;
    }
    for (int slot = 0; slot < static_cast<int>(std::size(set->slots)); ++slot) {
        DictionarySlot& target = set->slots[slot];
        if (MediaIndex(target, kind) != 0
            || std::find(holders.begin(), holders.end(), slot) != holders.end())
            continue;
        for (const std::string& slotName :
            SlotMediaNames(setIndex, slot / kDictSlotsPerDirection, target, kind)) {
            if (WideName(slotName) == name) {
                engineName = slotName;
                holders.push_back(slot);
                break;
            }
        }
    }
    if (engineName.empty())
        return; // not a container of this set

    const std::string pattern = LiteralPattern(engineName);
    const int index = DictOpenMediaFile(setIndex, 0, pattern.c_str(), kind);
    if (index == 0)
        return; // still lost; asked again after the next read that misses it
    // One reference for each holder and each reference no slot held: the first open took one.
    bool firstTaken = false;
    for (const int slot : holders) {
        DictionarySlot& target = set->slots[slot];
        if (target.kind != kSlotData)
            continue;
        if (firstTaken)
            DictOpenMediaFile(setIndex, 0, pattern.c_str(), kind);
        firstTaken = true;
        MediaIndex(target, kind) = static_cast<std::uint8_t>(index);
    }
    for (int reference = firstTaken ? 0 : 1; reference < otherReferences; ++reference)
        DictOpenMediaFile(setIndex, 0, pattern.c_str(), kind);
    if (lost != installed.lost.end())
        installed.lost.erase(lost);
    Attach(installed, engineName, kind, set->media[index]->container.get());
}
