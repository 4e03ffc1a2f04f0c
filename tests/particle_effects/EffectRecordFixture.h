// Record helpers of the particle effects' tests: the latest system record they end with, a
// record read through the registry, and the check that a record (and a clone) is written back
// byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "particle_effects/ParticleEffectClasses.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"

namespace particle_test {

// "ZQK_ParticleSystemCtrl" version 5 with the test appearance and speed 100.
inline Bytes LatestSystemRecord() {
  return Cat({Head("ZQK_ParticleSystemCtrl", 5), I32(11), W("Sphere"), AppearanceBytes(11),
              U32(100)});
}

// The object the bytes hold, as class T (null when it is another class); every byte read.
template <class T>
std::unique_ptr<T> ReadRecord(const Bytes& bytes) {
  RegisterParticleEffectClasses();
  fixture::Reader r(fixture::Source::File, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// The object and its clone write `bytes` again.
inline void ExpectWrittenBack(ZQK_ParticleSystemCtrl& object, const Bytes& bytes) {
  Writer w;
  object.Write(w.ar());
  EXPECT_EQ(w.Bytes(), bytes);
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(object.Clone());
  Writer w2;
  copy->Write(w2.ar());
  EXPECT_EQ(w2.Bytes(), bytes);
}

// The error a read of the bytes ends in ("no error" when it ends without one).
inline std::string ReadError(const Bytes& bytes) {
  RegisterParticleEffectClasses();
  fixture::Reader r(fixture::Source::File, bytes);
  return fixture::ErrorOf([&] {
    std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  });
}

}  // namespace particle_test
