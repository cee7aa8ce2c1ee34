#pragma once
// Shaders as the renderer sees them: a name, a render queue and passes, each tagged with the
// name the pipeline selects it by. Shader property and pass-tag names are interned into
// process-wide integer identifiers, as the rendering platform does.
//
//   int id = Shader::PropertyToID("_Color");          // the same id for every later lookup
//   auto shader = std::make_shared<Shader>("Toon", 2000,
//       std::vector<ShaderPass>{{"Main", ShaderTagId("Forward")}, {"Rim",
//       ShaderTagId("Outline2")}});

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gpu {

// A shader pass tag (the value of a pass's selection tag), interned by name.
class ShaderTagId {
 public:
  ShaderTagId() = default;
  explicit ShaderTagId(std::string_view name);
  int id() const { return id_; }
  std::string name() const;
  friend bool operator==(ShaderTagId a, ShaderTagId b) { return a.id_ == b.id_; }

 private:
  int id_ = 0;  // 0: no tag
};

struct ShaderPass {
  std::string name;
  ShaderTagId tag;
};

class Shader {
 public:
  static constexpr int kDefaultRenderQueue = 2000;

  Shader(std::string name, int renderQueue, std::vector<ShaderPass> passes);

  // The identifier of a shader property name; the same name always gives the same identifier.
  static int PropertyToID(std::string_view name);
  // The name behind an identifier ("" for one never given out).
  static std::string PropertyName(int id);

  const std::string& name() const { return name_; }
  int renderQueue() const { return renderQueue_; }
  const std::vector<ShaderPass>& passes() const { return passes_; }

 private:
  std::string name_;
  int renderQueue_;
  std::vector<ShaderPass> passes_;
};

}  // namespace platform::gpu
