#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace vexmo {

// Why this user may not replace the existing file, or an empty text when it may (or
// there is no file). Asked for the effective user, as the kernel asks when a file is
// opened for writing; a link is followed to the file it names.
inline QString refusalToReplace(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0)
        return {};
    const int error = errno;
    return error == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

// QSaveFile renames a new file over the old one, for which the folder's permission is
// enough, so on its own it replaces a file the user made read-only. This one refuses
// such a file, as writing over it would.
class SaveFile final : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    bool open(OpenMode mode) override
    {
        if (const QString refusal = refusalToReplace(fileName()); !refusal.isEmpty()) {
            setErrorString(refusal);
            return false;
        }
        return QSaveFile::open(mode);
    }
};

} // namespace vexmo
