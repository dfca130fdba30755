#pragma once
#include "framework/zip/Zip.h"
#include <cstdint>
#include <string>
#include <utility>

// Why a reader refused a file, so that the command that opened it can say so.
struct ReadRefusal {
    enum class Reason {
        NotADocument,     // Not an archive, or one without the expected member.
        Damaged,          // Data that does not inflate, fails its check or does not parse.
        UnreadableMethod, // Compressed with a method this program cannot inflate (method).
        Encrypted,
        TooLarge,         // Beyond the document limits.
        UnknownEncoding,  // Text in an encoding this program cannot read (encoding).
    };
    Reason reason = Reason::Damaged;
    std::uint16_t method = 0; // The member's compression method, for UnreadableMethod.
    std::string encoding;     // The encoding as the file names it, for UnknownEncoding.
};

// Records the refusal when the caller asked for it.
inline void Refuse(ReadRefusal* refusal, ReadRefusal::Reason reason, std::uint16_t method = 0)
{
    if (refusal)
        *refusal = ReadRefusal { reason, method, {} };
}

// The refusal of a text in an encoding this program cannot read.
inline void RefuseEncoding(ReadRefusal* refusal, std::string encoding)
{
    if (refusal)
        *refusal = ReadRefusal { ReadRefusal::Reason::UnknownEncoding, 0, std::move(encoding) };
}

// The refusal for a zip failure other than None.
inline void Refuse(ReadRefusal* refusal, fw::ZipError error, std::uint16_t method)
{
    switch (error) {
    case fw::ZipError::None:
    case fw::ZipError::NotAnArchive:
    case fw::ZipError::NoSuchMember:
        Refuse(refusal, ReadRefusal::Reason::NotADocument);
        return;
    case fw::ZipError::TooLarge:
        Refuse(refusal, ReadRefusal::Reason::TooLarge);
        return;
    case fw::ZipError::Encrypted:
        Refuse(refusal, ReadRefusal::Reason::Encrypted);
        return;
    case fw::ZipError::Damaged:
        Refuse(refusal, ReadRefusal::Reason::Damaged);
        return;
    case fw::ZipError::UnreadableMethod:
        Refuse(refusal, ReadRefusal::Reason::UnreadableMethod, method);
        return;
    }
    Refuse(refusal, ReadRefusal::Reason::Damaged);
}
