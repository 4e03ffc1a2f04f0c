// A scene's audio files before its music starts. Each is a blob: the name of the file it came
// from and, optionally, its bytes. Embedded bytes are written to the private sound folder (or
// dropped when the named file exists here) and the blob is renamed to the file that plays.
#pragma once

#include "platform/audio/TempAudioFolder.h"
#include "scene/io/ResourceData.h"

// Gets one audio file ready to play: the bytes written to `folder` under the last part of the
// name and the name set to the written file, or the bytes dropped when the named file exists.
// A refused name or a failed write leaves the blob as it was.
void PrepareAudioFile(VQ_ResourceBlob& data, platform::audio::TempAudioFolder& folder);
