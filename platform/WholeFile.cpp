#include "platform/WholeFile.h"

#include <QSaveFile>

namespace {
int g_failures = 0;
}

void FailNextWholeFileWrites(int count) { g_failures = count; }

bool WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const auto size = static_cast<qint64>(bytes.size());
    if (g_failures > 0) {
        --g_failures;
        file.write(data, size / 2);
        file.cancelWriting();
        *error = QStringLiteral("No space left on device");
        return false;
    }
    if (file.write(data, size) != size) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
