/*
 * Maps preset names to files in one folder and lists, reads, replaces and trashes those files
 * through POSIX calls. Typed text is first made a legal name, then matched against the stored
 * names or turned into a path, which is refused if it would leave the folder. Saving goes through
 * a temporary file and a rename, and deleting through a trash record and a rename, so a failed
 * step leaves the preset in place. Nothing is cached: the environment and the folder are consulted
 * anew on each call, and failures come back as empty results or false.
 */
#include "verdell/PresetFiles.h"

#include "appkit/support/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verdell::presetfiles
{
namespace
{
    /** The longest file name the file system takes, in bytes. */
    constexpr int maxFileNameBytes = 255;

    int utf8Bytes (const juce::String& s)
    {
        return (int) s.getNumBytesAsUTF8();
    }

    /** The longest start of `s` that takes at most `maxBytes` bytes, cut between characters. */
    juce::String cutToBytes (const juce::String& s, int maxBytes)
    {
        if (utf8Bytes (s) <= maxBytes)
            return s;
        int bytes = 0, characters = 0;
        // Leaving the loop skips the increment, so `characters` counts only those that fit: "éa"
        // cut to 2 bytes keeps "é", and cut to 1 byte gives an empty string.
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++characters)
        {
            const auto needed = (int) juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
            if (bytes + needed > maxBytes)
                break;
            bytes += needed;
        }
        return s.substring (0, characters);
    }

    bool writeAll (int fd, const char* data, std::size_t size)
    {
        // A single write may take only part of the data, so the loop goes on from where it
        // stopped. An interrupted call is repeated; a result of zero counts as failure, which
        // keeps the loop from spinning.
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= (std::size_t) n;
        }
        return true;
    }

    /** Makes a folder of the trash, private to this user, if it is missing. */
    bool makeTrashFolder (const juce::File& folder)
    {
        constexpr mode_t privateFolder = 0700;
        if (folder.isDirectory())
            return true;
        if (! folder.getParentDirectory().createDirectory())
            return false;
        // The second check accepts a folder that another program made between the first check and
        // this call.
        return ::mkdir (folder.getFullPathName().toRawUTF8(), privateFolder) == 0 || folder.isDirectory();
    }

    /** A path as a trash record writes it: every byte but the unreserved ones and '/' escaped. */
    juce::String percentEncoded (const juce::String& path)
    {
        static constexpr char hexDigits[] = "0123456789ABCDEF";
        juce::String out;
        for (const char* p = path.toRawUTF8(); *p != 0; ++p)
        {
            // Works on UTF-8 bytes, not characters: a space becomes %20 and "é" becomes %C3%A9.
            // Unsigned, so that the shift below gives an index from 0 to 15.
            const auto c = (unsigned char) *p;
            const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                           || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
            if (keep)
                out += (char) c;
            else
                out << "%" << hexDigits[c >> 4] << hexDigits[c & 0x0f];
        }
        return out;
    }
} // namespace

juce::File presetsFolder()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("VERDELL_PRESETS_DIR", {});
    // An unset or relative value is ignored. The folder is only named here, not created.
    if (brisquel::appkit::support::isAbsolutePath (chosen))
        return juce::File (chosen);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quorvane")
        .getChildFile ("Verdell")
        .getChildFile ("Presets");
}

bool isDeviceName (const juce::String& name)
{
    // Windows reserves these names in any case and with any extension, so "con.txt" is judged by
    // its stem "CON". COM and LPT need exactly one digit from 1 to 9 or a superscript 1 to 3:
    // "COM0" and "COM10" are ordinary names.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    if (stem.length() != 4 || ! (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        return false;
    constexpr juce::juce_wchar superscriptOne = 0xb9, superscriptTwo = 0xb2, superscriptThree = 0xb3;
    const auto last = stem[3];
    return (last >= '1' && last <= '9') || last == superscriptOne || last == superscriptTwo || last == superscriptThree;
}

// The result can be empty, and a device name such as "CON" comes through unchanged; `presetFile`
// refuses both.
juce::String legalName (const juce::String& typed)
{
    // The framework's legal name caps characters, not bytes: cut it to what a file name takes.
    return cutToBytes (juce::File::createLegalFileName (typed.trim()), maxNameBytes);
}

juce::File presetFile (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("/\\:") || isDeviceName (name) || utf8Bytes (name) > maxNameBytes)
        return {};
    const auto folder = presetsFolder();
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + extension);
    // Compares the parent of the resolved path, so a name that would lead out of the folder gives
    // an empty File, which callers must check for.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::StringArray userPresetNames()
{
    juce::StringArray names;
    for (const auto& file : presetsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

juce::String existingPresetName (const juce::String& typed)
{
    const auto candidate = legalName (typed);
    if (candidate.isEmpty())
        return {};
    const auto stored = userPresetNames();
    // The exact spelling is sought through the whole list first: where "Spring" and "spring" both
    // exist, typing "spring" must not pick the other one.
    for (const auto& name : stored)
        if (name == candidate)
            return name;
    for (const auto& name : stored)
        if (name.equalsIgnoreCase (candidate))
            return name;
    return {};
}

std::optional<std::string> readFile (const juce::File& file, std::size_t maxBytes)
{
    // Non-blocking, so that opening a named pipe without a writer does not hang. The type is then
    // checked on the open descriptor, so the check and the reads concern the same file.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};

    struct stat info {};
    std::optional<std::string> text;
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        std::string bytes;
        bytes.resize (maxBytes);
        std::size_t got = 0;
        bool failed = false;
        // Reads until the end or `maxBytes`, as one read may return less than asked. A longer file
        // yields just its first `maxBytes` bytes, so a result of that size may be incomplete. An
        // empty file gives an empty string, a read error no value.
        while (got < maxBytes)
        {
            const auto n = ::read (fd, bytes.data() + got, maxBytes - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = true;
            if (n <= 0)
                break;
            got += (std::size_t) n;
        }
        if (! failed)
        {
            bytes.resize (got);
            text = std::move (bytes);
        }
    }
    ::close (fd);
    return text;
}

bool replaceFile (const juce::File& target, const std::string& text)
{
    constexpr mode_t everyoneMayRead = 0666; // narrowed by the umask, as for any new file
    constexpr int attempts = 16;
    const auto folder = target.getParentDirectory().getFullPathName();

    // A short name of its own, so that the temporary file fits however long the target's is.
    juce::String temporary;
    int fd = -1;
    for (int i = 0; i < attempts && fd < 0; ++i)
    {
        // The temporary file lies in the target's folder because a rename is atomic only within
        // one file system. Exclusive creation never opens an existing file; a name already taken
        // leads to another try.
        temporary = folder + "/.verdell-save-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        fd = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, everyoneMayRead);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // Only a file that was written completely and reached the disk may replace the old one.
    bool written = writeAll (fd, text.data(), text.size());
    // The call stands before `written` so that it runs even after a failed write; the close below
    // needs the same order, or the descriptor would leak.
    written = ::fsync (fd) == 0 && written;
    written = ::close (fd) == 0 && written;
    if (written && ::rename (temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    ::unlink (temporary.toRawUTF8());
    return false;
}

juce::File trashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (brisquel::appkit::support::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

bool moveToTrash (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto trash = trashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    // The order matters: `makeTrashFolder` creates a missing parent with ordinary permissions, so
    // the trash itself must be made private before its two subfolders.
    if (! makeTrashFolder (trash) || ! makeTrashFolder (files) || ! makeTrashFolder (info))
        return false;

    constexpr mode_t privateFile = 0600;
    constexpr int maxCandidates = 10000;
    const juce::String recordExtension (".trashinfo");
    const auto base = file.getFileNameWithoutExtension();
    const auto fileExtension = file.getFileExtension();
    const auto record = "[Trash Info]\nPath=" + percentEncoded (file.getFullPathName()) + "\nDeletionDate="
                      + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    for (int n = 1; n <= maxCandidates; ++n)
    {
        // The record's name is the trashed file's name plus its extension: both must fit.
        const auto suffix = (n == 1 ? juce::String() : " " + juce::String (n)) + fileExtension;
        // The base gives way, never the number or the extension. With a five-byte extension the
        // first try leaves 255 - 10 - 5 = 240 bytes for it, and the second, with " 2" added, 238.
        const auto name = cutToBytes (base, maxFileNameBytes - utf8Bytes (recordExtension) - utf8Bytes (suffix)) + suffix;
        const auto recordFile = info.getChildFile (name + recordExtension);
        const auto trashed = files.getChildFile (name);

        // Creating the record exclusively claims the name, as other programs expect.
        const int fd = ::open (recordFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateFile);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        // A file can lie here without a record, and the rename below would overwrite it. The claim
        // is given up and the next number tried.
        if (trashed.exists())
        {
            ::close (fd);
            ::unlink (recordFile.getFullPathName().toRawUTF8());
            continue;
        }

        bool ok = writeAll (fd, record.toRawUTF8(), record.getNumBytesAsUTF8());
        ok = ::close (fd) == 0 && ok;
        // The record is complete before the file moves, so a trashed file has its origin noted. A
        // rename fails across file systems; the record is then removed and the preset stays where
        // it was.
        if (ok && ::rename (file.getFullPathName().toRawUTF8(), trashed.getFullPathName().toRawUTF8()) == 0)
            return true;
        ::unlink (recordFile.getFullPathName().toRawUTF8());
        return false;
    }
    return false;
}
} // namespace verdell::presetfiles
