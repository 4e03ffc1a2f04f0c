// Every sprite effect's record, written from its defaults, cut short at every length: the reader
// refuses each cut with VQ_Error (never reading past the end), and a cut inside the class's own
// fields names that class and its offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "base/VQ_Error.h"
#include "sprites/effects/VQ_FishConstructor.h"
#include "sprites/effects/VQ_FogConstructor.h"
#include "sprites/effects/VQ_GodRayConstructor.h"
#include "sprites/effects/VQ_GrassConstructor.h"
#include "sprites/effects/VQ_LightingConstructor.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

struct CutCase {
  const char* name;
  size_t ownBytes;  // the class's fields before its base record
  // Reads `bytes` (head and body) into a fresh object of the class; throws what Read throws.
  std::function<void(const Bytes&)> read;
  std::function<Bytes()> write;
};

template <class T>
CutCase Case(const char* name, size_t ownBytes) {
  return {name, ownBytes,
          [](const Bytes& bytes) {
            fixture::Reader in(fixture::Source::Memory, bytes);
            zqk_string head;
            int32_t version = 0;
            in.ar()->ReadRecordHead(head, version);
            T object;
            object.Read(in.ar(), version);
          },
          [] {
            T object;
            return Written(object);
          }};
}

class EffectRecordCut : public SpriteScene {};

}  // namespace

TEST_F(EffectRecordCut, EveryCutIsRefusedNamingTheRecord) {
  SetSceneSize(0, 0);
  const CutCase cases[] = {
      Case<VQ_GodRayConstructor>("VQ_GodRayConstructor", 4),
      Case<VQ_SparkleConstructor>("VQ_SparkleConstructor", 0),
      Case<VQ_FishConstructor>("VQ_FishConstructor", 8),
      Case<VQ_GhostConstructor>("VQ_GhostConstructor", 0),
      Case<VQ_BirdConstructor>("VQ_BirdConstructor", 0),
      Case<VQ_FogConstructor>("VQ_FogConstructor", 8),
      Case<VQ_LightingConstructor>("VQ_LightingConstructor", 8),
      Case<VQ_GrassConstructor>("VQ_GrassConstructor", 4),
      Case<VQ_StatObjConstructor>("VQ_StatObjConstructor", 28),
      Case<VQ_FlowerConstructor>("VQ_FlowerConstructor", 4),
      Case<VQ_DischargeConstructor>("VQ_DischargeConstructor", 0),
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes whole = c.write();
    EXPECT_NO_THROW(c.read(whole));
    const size_t head = Head(c.name, 1).size();
    // From just after the head on: a cut at the head's end or inside the own fields reads the
    // class's record when it fails.
    for (size_t length = head; length < whole.size(); ++length) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
      try {
        c.read(cut);
        ADD_FAILURE() << "a cut at " << length << " of " << whole.size() << " was read";
      } catch (const VQ_Error& e) {
        if (length < head + std::max<size_t>(c.ownBytes, 1)) {
          EXPECT_NE(e.Describe().find(std::string(c.name) + " record at offset"),
                    std::string::npos)
              << length << ": " << e.Describe();
        }
      }
    }
  }
}
