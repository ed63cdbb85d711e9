#pragma once

// Helpers shared by the fuzz targets: reporting a broken property with the input that broke it,
// and a file to hand to readTextFile.
#include <QByteArray>

#include <cstdint>

namespace lunoris::fuzz {

// Prints bytes (percent-encoded, the first 512 of them) to stderr.
void dump(const char* what, const QByteArray& bytes);

// Reports the property and the input, then aborts so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* property, const QByteArray& input);

// The bytes of a fuzz input.
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Makes a folder of its own under TMPDIR for the file readTextFile reads; the folder goes when
// the process exits.
void workInTempFolder();

// Writes bytes to the file; a larger size extends it with a hole that costs no disk.
void writeTextFile(const QByteArray& bytes, qint64 size);

// readTextFile of the file, or a null array when it raised CapacityError. Any other error breaks
// a property.
QByteArray readTextFileOrNull(const QByteArray& input);

}  // namespace lunoris::fuzz
