/*
 * Lights vertices by adding the ambient colour and each usable light into a float accumulator,
 * then converting the sum to integers. BeginFrame installs the functions for each light's type,
 * fetches the object matrix and makes the set current. For every object, PrepareForObject and then
 * PrepareLights must run before ShadeVertex, because they leave the direction, position,
 * attenuation and shadow it reads in the lights themselves. ShadeWorldVertex works in world
 * coordinates and needs no such preparation. It does overwrite a point light's cached vector and
 * attenuation, so PrepareLights has to run again before object vertices are shaded after it.
 */
#include "engine3d/RKLight.h"

#include <cmath>

#include "engine3d/RKCamera.h"
#include "graphics/GFXPolygon.h"

// Points at the set whose BeginFrame ran last and does not own it. Deactivate on that set puts it
// back to null.
RKLightSet* gCurrentLightSet = nullptr;

namespace {

// Models can name a normal by its place here, so the order is part of the data: moving an entry
// changes the shading of whatever uses its index. Some directions occur twice, and removing a
// repeat would shift those after it. The shading functions do not normalise, so entries need to be
// of unit length; for the first, 0.319 + 0.073 + 0.607 comes to about 1.
const Point3F kNormalTable[kNormalTableSize] = {
    Point3F(0.565061f, -0.270644f, -0.779396f),  Point3F(-0.309804f, -0.731114f, 0.607860f),
    Point3F(-0.867412f, 0.472957f, 0.154619f),   Point3F(-0.757488f, 0.498188f, -0.421925f),
    Point3F(0.306834f, -0.915340f, 0.260778f),   Point3F(0.098754f, 0.639153f, -0.762713f),
    Point3F(0.713706f, -0.558862f, -0.422252f),  Point3F(-0.890431f, -0.407603f, -0.202466f),
    Point3F(0.848050f, -0.487612f, -0.207475f),  Point3F(-0.232226f, 0.776855f, 0.585293f),
    Point3F(-0.940195f, 0.304490f, -0.152706f),  Point3F(0.602019f, -0.491878f, -0.628991f),
    Point3F(-0.096835f, -0.494354f, -0.863850f), Point3F(0.026630f, -0.323659f, -0.945799f),
    Point3F(0.019208f, 0.909386f, 0.415510f),    Point3F(0.854440f, 0.491730f, 0.167731f),
    Point3F(-0.418835f, 0.866521f, -0.271512f),  Point3F(0.465024f, 0.409667f, 0.784809f),
    Point3F(-0.674391f, -0.691087f, -0.259992f), Point3F(0.303858f, -0.869270f, -0.389922f),
    Point3F(0.991333f, 0.090061f, -0.095640f),   Point3F(-0.275924f, -0.369550f, 0.887298f),
    Point3F(0.426545f, -0.465962f, 0.775202f),   Point3F(-0.482741f, -0.873278f, -0.065920f),
    Point3F(0.063616f, 0.932012f, -0.356800f),   Point3F(0.624786f, -0.061315f, 0.778385f),
    Point3F(-0.530300f, 0.416850f, 0.738253f),   Point3F(0.312144f, -0.757028f, -0.573999f),
    Point3F(0.399288f, -0.587091f, -0.704197f),  Point3F(-0.132698f, 0.482877f, 0.865576f),
    Point3F(0.950966f, 0.306530f, 0.041268f),    Point3F(-0.015923f, -0.144300f, 0.989406f),
    Point3F(-0.407522f, -0.854193f, 0.322925f),  Point3F(-0.932398f, 0.220464f, 0.286408f),
    Point3F(0.477509f, 0.876580f, 0.059936f),    Point3F(0.337133f, 0.932606f, -0.128796f),
    Point3F(-0.638117f, 0.199338f, 0.743687f),   Point3F(-0.677454f, 0.445349f, 0.585423f),
    Point3F(-0.446715f, 0.889059f, -0.100099f),  Point3F(-0.410024f, 0.909168f, 0.072759f),
    Point3F(0.708462f, 0.702103f, -0.071641f),   Point3F(-0.048801f, -0.903683f, -0.425411f),
    Point3F(-0.513681f, -0.646901f, 0.563606f),  Point3F(-0.080022f, 0.000676f, -0.996793f),
    Point3F(0.066966f, -0.991150f, -0.114615f),  Point3F(-0.245220f, 0.639318f, -0.728793f),
    Point3F(0.250978f, 0.855979f, 0.452006f),    Point3F(-0.123547f, 0.982443f, -0.139791f),
    Point3F(-0.794825f, 0.030254f, -0.606084f),  Point3F(-0.772905f, 0.547941f, 0.319967f),
    Point3F(0.916347f, 0.369614f, -0.153928f),   Point3F(-0.388203f, 0.105395f, 0.915527f),
    Point3F(-0.700468f, -0.709334f, 0.078677f),  Point3F(-0.816193f, 0.390455f, 0.425880f),
    Point3F(-0.043007f, 0.769222f, -0.637533f),  Point3F(0.911444f, 0.113150f, 0.395560f),
    Point3F(0.845801f, 0.156091f, -0.510153f),   Point3F(0.829801f, -0.029340f, 0.557287f),
    Point3F(0.259529f, 0.416263f, 0.871418f),    Point3F(0.231128f, -0.845982f, 0.480515f),
    Point3F(-0.626203f, -0.646168f, 0.436277f),  Point3F(-0.197047f, -0.065791f, 0.978184f),
    Point3F(-0.255692f, -0.637488f, -0.726794f), Point3F(0.530662f, -0.844385f, -0.073567f),
    Point3F(-0.779887f, 0.617067f, -0.104899f),  Point3F(0.739908f, 0.113984f, 0.662982f),
    Point3F(-0.218801f, 0.930194f, -0.294729f),  Point3F(-0.374231f, 0.818666f, 0.435589f),
    Point3F(-0.720250f, -0.028285f, 0.693137f),  Point3F(0.075389f, 0.415049f, 0.906670f),
    Point3F(-0.539724f, -0.106620f, 0.835063f),  Point3F(-0.452612f, -0.754669f, -0.474991f),
    Point3F(0.682822f, 0.581234f, -0.442629f),   Point3F(0.002435f, -0.618462f, -0.785811f),
    Point3F(-0.397631f, 0.110766f, -0.910835f),  Point3F(0.133935f, -0.985438f, 0.104754f),
    Point3F(0.759098f, -0.608004f, 0.232595f),   Point3F(-0.825239f, -0.256087f, 0.503388f),
    Point3F(0.101693f, -0.565568f, 0.818408f),   Point3F(0.386377f, 0.793546f, -0.470104f),
    Point3F(-0.520516f, -0.840690f, 0.149346f),  Point3F(-0.784549f, -0.479672f, 0.392935f),
    Point3F(-0.325322f, -0.927581f, -0.183735f), Point3F(-0.069294f, -0.428541f, 0.900861f),
    Point3F(0.993354f, -0.115023f, -0.004288f),  Point3F(-0.123896f, -0.700568f, 0.702747f),
    Point3F(-0.438031f, -0.120880f, -0.890795f), Point3F(0.063314f, 0.813233f, 0.578484f),
    Point3F(0.322045f, 0.889086f, -0.325289f),   Point3F(-0.133521f, 0.875063f, -0.465228f),
    Point3F(0.637155f, 0.564814f, 0.524422f),    Point3F(0.260092f, -0.669353f, 0.695930f),
    Point3F(0.953195f, 0.040485f, -0.299634f),   Point3F(-0.840665f, -0.076509f, 0.536124f),
    Point3F(-0.971350f, 0.202093f, 0.125047f),   Point3F(-0.804307f, -0.396312f, -0.442749f),
    Point3F(-0.936746f, 0.069572f, 0.343027f),   Point3F(0.426545f, -0.465962f, 0.775202f),
    Point3F(0.794542f, -0.227450f, 0.563000f),   Point3F(-0.892172f, 0.091169f, -0.442399f),
    Point3F(-0.312654f, 0.541264f, 0.780564f),   Point3F(0.590603f, -0.735618f, -0.331743f),
    Point3F(-0.098040f, -0.986713f, 0.129558f),  Point3F(0.569646f, 0.283078f, -0.771603f),
    Point3F(0.431051f, -0.407385f, -0.805129f),  Point3F(-0.162087f, -0.938749f, -0.304104f),
    Point3F(0.241533f, -0.359509f, 0.901341f),   Point3F(-0.576191f, 0.614939f, 0.538380f),
    Point3F(-0.025110f, 0.085740f, 0.996001f),   Point3F(-0.352693f, -0.198168f, 0.914515f),
    Point3F(-0.604577f, 0.700711f, 0.378802f),   Point3F(0.465024f, 0.409667f, 0.784809f),
    Point3F(-0.254684f, -0.030474f, -0.966544f), Point3F(-0.604789f, 0.791809f, 0.085259f),
    Point3F(-0.705147f, -0.399298f, 0.585943f),  Point3F(0.185691f, 0.017236f, -0.982457f),
    Point3F(0.044588f, 0.973094f, 0.226052f),    Point3F(-0.405463f, 0.642367f, 0.650357f),
    Point3F(-0.563959f, 0.599136f, -0.568319f),  Point3F(0.367162f, -0.072253f, -0.927347f),
    Point3F(0.960429f, -0.213570f, -0.178783f),  Point3F(-0.192629f, 0.906005f, 0.376893f),
    Point3F(-0.199718f, -0.359865f, -0.911378f), Point3F(0.485072f, 0.121233f, -0.866030f),
    Point3F(0.467163f, -0.874294f, 0.131792f),   Point3F(-0.638953f, -0.716603f, 0.279677f),
    Point3F(-0.622710f, 0.047813f, -0.780990f),  Point3F(0.828724f, -0.054433f, -0.557004f),
    Point3F(0.130241f, 0.991080f, 0.028245f),    Point3F(0.310995f, -0.950076f, -0.025242f),
    Point3F(0.818118f, 0.275336f, 0.504850f),    Point3F(0.676328f, 0.387023f, 0.626733f),
    Point3F(-0.100433f, 0.495114f, -0.863004f),  Point3F(-0.949609f, -0.240681f, -0.200786f),
    Point3F(-0.102610f, 0.261831f, -0.959644f),  Point3F(-0.845732f, -0.493136f, 0.203850f),
    Point3F(0.672617f, -0.738838f, 0.041290f),   Point3F(0.380465f, 0.875938f, 0.296613f),
    Point3F(-0.811223f, 0.262027f, -0.522742f),  Point3F(-0.074423f, -0.775670f, -0.626736f),
    Point3F(-0.286499f, 0.755850f, -0.588735f),  Point3F(0.291182f, -0.276189f, -0.915933f),
    Point3F(-0.638117f, 0.199338f, 0.743687f),   Point3F(0.439922f, -0.864433f, -0.243359f),
    Point3F(0.177649f, 0.206919f, 0.962094f),    Point3F(0.277107f, 0.948521f, 0.153361f),
    Point3F(0.507629f, 0.661918f, -0.551523f),   Point3F(-0.503110f, -0.579308f, -0.641313f),
    Point3F(0.600522f, 0.736495f, -0.311364f),   Point3F(-0.691096f, -0.715301f, -0.103592f),
    Point3F(-0.041083f, -0.858497f, 0.511171f),  Point3F(0.207773f, -0.480062f, -0.852274f),
    Point3F(0.795719f, 0.464614f, 0.388543f),    Point3F(-0.100433f, 0.495114f, -0.863004f),
    Point3F(0.703249f, 0.065157f, -0.707951f),   Point3F(-0.324171f, -0.941112f, 0.096024f),
    Point3F(-0.134933f, -0.940212f, 0.312722f),  Point3F(-0.438240f, 0.752088f, -0.492249f),
    Point3F(0.964762f, -0.198855f, 0.172311f),   Point3F(-0.831799f, 0.196807f, 0.519015f),
    Point3F(-0.508008f, 0.819902f, 0.263986f),   Point3F(0.471075f, -0.001146f, 0.882092f),
    Point3F(0.919512f, 0.246162f, -0.306435f),   Point3F(-0.960050f, 0.279828f, -0.001187f),
    Point3F(0.110232f, -0.847535f, -0.519165f),  Point3F(0.208229f, 0.697360f, 0.685806f),
    Point3F(-0.199680f, -0.560621f, 0.803637f),  Point3F(0.170135f, -0.679985f, -0.713214f),
    Point3F(0.758371f, -0.494907f, 0.424195f),   Point3F(0.077734f, -0.755978f, 0.649965f),
    Point3F(0.612831f, -0.672475f, 0.414987f),   Point3F(0.142776f, 0.836698f, -0.528726f),
    Point3F(-0.765185f, 0.635778f, 0.101382f),   Point3F(0.669873f, -0.419737f, 0.612447f),
    Point3F(0.593549f, 0.194879f, 0.780847f),    Point3F(0.646930f, 0.752173f, 0.125368f),
    Point3F(0.837721f, 0.545266f, -0.030127f),   Point3F(0.541505f, 0.768070f, 0.341820f),
    Point3F(0.760679f, -0.365715f, -0.536301f),  Point3F(0.381516f, 0.640377f, 0.666605f),
    Point3F(0.565794f, -0.072415f, -0.821361f),  Point3F(-0.466072f, -0.401588f, 0.788356f),
    Point3F(0.987146f, 0.096290f, 0.127560f),    Point3F(0.509709f, -0.688886f, -0.515396f),
    Point3F(-0.135132f, -0.988046f, -0.074192f), Point3F(0.600499f, 0.476471f, -0.642166f),
    Point3F(-0.732326f, -0.275320f, -0.622815f), Point3F(-0.881141f, -0.470404f, 0.048078f),
    Point3F(0.051548f, 0.601042f, 0.797553f),    Point3F(0.402027f, -0.763183f, 0.505891f),
    Point3F(0.404233f, -0.208288f, 0.890624f),   Point3F(-0.311793f, 0.343843f, 0.885752f),
    Point3F(0.098132f, -0.937014f, 0.335223f),   Point3F(0.537158f, 0.830585f, -0.146936f),
    Point3F(0.725277f, 0.298172f, -0.620538f),   Point3F(-0.882025f, 0.342976f, -0.323110f),
    Point3F(-0.668829f, 0.424296f, -0.610443f),  Point3F(-0.408835f, -0.476442f, -0.778368f),
    Point3F(0.809472f, 0.397249f, -0.432375f),   Point3F(-0.909184f, -0.205938f, -0.361903f),
    Point3F(0.866930f, -0.347934f, -0.356895f),  Point3F(0.911660f, -0.141281f, -0.385897f),
    Point3F(-0.431404f, -0.844074f, -0.318480f), Point3F(-0.950593f, -0.073496f, 0.301614f),
    Point3F(-0.719716f, 0.626915f, -0.298305f),  Point3F(-0.779887f, 0.617067f, -0.104899f),
    Point3F(-0.475899f, -0.542630f, 0.692151f),  Point3F(0.081952f, -0.157248f, -0.984153f),
    Point3F(0.923990f, -0.381662f, -0.024025f),  Point3F(-0.957998f, 0.120979f, -0.260008f),
    Point3F(0.306601f, 0.227975f, -0.924134f),   Point3F(-0.141244f, 0.989182f, 0.039601f),
    Point3F(0.077097f, 0.186288f, -0.979466f),   Point3F(-0.630407f, -0.259801f, 0.731499f),
    Point3F(0.718150f, 0.637408f, 0.279233f),    Point3F(0.340946f, 0.110494f, 0.933567f),
    Point3F(-0.396671f, 0.503020f, -0.767869f),  Point3F(0.636943f, -0.245005f, 0.730942f),
    Point3F(-0.849605f, -0.518660f, -0.095724f), Point3F(-0.388203f, 0.105395f, 0.915527f),
    Point3F(-0.280671f, -0.776541f, -0.564099f), Point3F(-0.601680f, 0.215451f, -0.769131f),
    Point3F(-0.660112f, -0.632371f, -0.405412f), Point3F(0.921096f, 0.284072f, 0.266242f),
    Point3F(0.074850f, -0.300846f, 0.950731f),   Point3F(0.943952f, -0.067062f, 0.323198f),
    Point3F(-0.917838f, -0.254589f, 0.304561f),  Point3F(0.889843f, -0.409008f, 0.202219f),
    Point3F(-0.565849f, 0.753721f, -0.334246f),  Point3F(0.791460f, 0.555918f, -0.254060f),
    Point3F(0.261936f, 0.703590f, -0.660568f),   Point3F(-0.234406f, 0.952084f, 0.196444f),
    Point3F(0.111205f, 0.979492f, -0.168014f),   Point3F(-0.869844f, -0.109095f, -0.481113f),
    Point3F(-0.337728f, -0.269701f, -0.901777f), Point3F(0.366793f, 0.408875f, -0.835634f),
    Point3F(-0.098749f, 0.261316f, 0.960189f),   Point3F(-0.272379f, -0.847100f, 0.456324f),
    Point3F(-0.319506f, 0.287444f, -0.902935f),  Point3F(0.873383f, -0.294109f, 0.388203f),
    Point3F(-0.088950f, 0.710450f, 0.698104f),   Point3F(0.551238f, -0.786552f, 0.278340f),
    Point3F(0.724436f, -0.663575f, -0.186712f),  Point3F(0.529741f, -0.606539f, 0.592861f),
    Point3F(-0.949743f, -0.282514f, 0.134809f),  Point3F(0.155047f, 0.419442f, -0.894443f),
    Point3F(-0.562653f, -0.329139f, -0.758346f), Point3F(0.816407f, -0.576953f, 0.024576f),
    Point3F(0.178550f, -0.950242f, -0.255266f),  Point3F(0.479571f, 0.706691f, 0.520192f),
    Point3F(0.391687f, 0.559884f, -0.730145f),   Point3F(0.724872f, -0.205570f, -0.657496f),
    Point3F(-0.663196f, -0.517587f, -0.540624f), Point3F(-0.660054f, -0.122486f, -0.741165f),
    Point3F(-0.531989f, 0.374711f, -0.759328f),  Point3F(0.194979f, -0.059120f, 0.979024f),
};

// For two unit vectors this is the cosine of the angle between them, from -1 to 1, and the shading
// formulas below count on that range.
inline f32 Dot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Nothing is clamped here, so several bright lights can push a channel past 65535; the raw sum
// goes on to FloatColorToInt. With c = 32767.5 and the colour {1, 0.5, 0} the channels gain
// 32767.5, 16383.75 and 0.
inline void AddColour(f32 acc[3], f32 c, const f32 colour[3]) {
  acc[0] += c * colour[0];
  acc[1] += c * colour[1];
  acc[2] += c * colour[2];
}

// A float to the nearest integer, held inside the i32 range (NaN gives 0).
i32 Saturate(f64 v, bool round) {
  // NaN has to go first: it fails both limit tests below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  // In the default rounding mode nearbyint takes ties to the even number, so 2.5 gives 2 and 3.5
  // gives 4, while trunc turns -1.7 into -1.
  v = round ? std::nearbyint(v) : std::trunc(v);
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<i32>(v);
}

// The shadow map's value at a world position, 0..1; 1 where there is no map or the index
// lies past it.
f32 ShadowAt(const RKShadowMap& map, f32 x, f32 y, bool round) {
  if (!map.cells) return 1.0f;
  // The mask wraps the index, so the map repeats across the world. With a mask of 255, column 260
  // reads column 4, and -1 becomes 255 through the unsigned cast.
  const u32 ix =
      static_cast<u32>(Saturate((static_cast<f64>(x) - map.originX) * map.scale, round)) & map.mask;
  const u32 iy =
      static_cast<u32>(Saturate((static_cast<f64>(y) - map.originY) * map.scale, round)) & map.mask;
  // Rows are a power of two apart: with a rowShift of 8, row 2 and column 5 give 2 * 256 + 5 =
  // 517. Widening to 64 bits before the shift keeps high bits from being lost, so the comparison
  // with cellCount sees the true index. The & 31 keeps the shift count in range.
  const u64 index = (static_cast<u64>(iy) << (map.rowShift & 31)) + ix;
  if (index >= map.cellCount) return 1.0f;
  // A cell of 255 lets the whole light through, and 51 lets a fifth of it through.
  return static_cast<f32>(map.cells[index]) / 255.0f;
}

// Falls off as 1 / (c0 + c1 * d + c2 * d * d). With {1, 0.1, 0} a distance of 10 gives 1 / 2 =
// 0.5, and {1, 0, 0} gives the same strength at each distance. A zero denominator yields no light
// instead of a division by zero. The fourth coefficient is not part of the formula; PointPrepare
// uses it as the light's range.
f32 Attenuation(const RKLight* light, f32 d) {
  const f32* c = light->attenuationCoefficients;
  const f32 denominator = c[0] + c[1] * d + c[2] * d * d;
  return denominator != 0.0f ? 1.0f / denominator : 0.0f;
}

// ---- Directional light ----

void DirectionalPrepare(RKLight* light, const Point3F& centre, f32 radius,
                        const Matrix3F& worldToObject) {
  (void)radius;
  // The direction in object space depends only on the object's matrix, so it is worked out once
  // and kept until PrepareForObject clears the flag. The shadow below depends on the centre and is
  // redone at each call.
  if (!light->prepared) {
    Point3F::MultiplyRMatrix3F(light->worldDirection, worldToObject, light->vector);
    light->prepared = 1;
  }
  if (light->shadowMap.cells) {
    // The shadow map is laid out in world coordinates, so the centre has to go back from object
    // space. Inverse works in place, hence the copy: the set's matrix is used by the other lights
    // too.
    Matrix3F objectToWorld = worldToObject;
    objectToWorld.Inverse();
    Point3F world;
    Point3F::MultiplyMatrix3F(centre, objectToWorld, world);
    // One sample at the centre stands for the whole object, so its vertices are darkened evenly.
    // The index is truncated here, while the world path rounds to the nearest cell.
    light->shadowFactor = ShadowAt(light->shadowMap, world.x, world.y, false);
  } else {
    light->shadowFactor = 1.0f;
  }
}

void DirectionalShadeVertex(RKLight* light, const RKObjectVertex& vertex, f32 acc[3]) {
  // The vector points the way the light travels, so d is -1 on a surface facing the light and 1 on
  // one turned away.
  const f32 d = Dot(light->vector, vertex.normal);
  // Maps d from -1..1 onto 1..0, so light wraps round the object: facing surfaces get 65535,
  // edge-on ones 32767.5, and only those turned fully away get 0. With unit vectors the factor
  // cannot go negative, so no test is needed.
  const f32 c = (0.5f - 0.5f * d) * light->shadowFactor * 65535.0f;
  AddColour(acc, c, light->colour);
}

void DirectionalShadeWorldVertex(RKLight* light, const RKObjectVertex& vertex, f32 acc[3]) {
  // Here the sign is flipped and surfaces turned away get nothing. An edge-on surface gets 0,
  // where DirectionalShadeVertex gives it half. The world direction is read directly, so this
  // works without Prepare.
  const f32 d = -Dot(light->worldDirection, vertex.normal);
  if (d < 0.0f) return;
  f32 c = d * 65535.0f;
  // The shadow is looked up for each vertex, so a shadow edge can fall across a large surface such
  // as terrain. The stored shadowFactor is not used.
  if (light->shadowMap.cells)
    c *= ShadowAt(light->shadowMap, vertex.position.x, vertex.position.y, true);
  AddColour(acc, c, light->colour);
}

// ---- Point light ----

void PointPrepare(RKLight* light, const Point3F& centre, f32 radius,
                  const Matrix3F& worldToObject) {
  // The light's position in object space is kept until the object changes. The distance and state
  // below are worked out at every call, because they depend on the sphere passed in.
  if (!light->prepared) {
    Point3F::MultiplyMatrix3F(light->worldPosition, worldToObject, light->positionInObject);
    light->prepared = 1;
  }
  // The vector runs from the light to the centre, which is why the shading functions negate their
  // dot product.
  light->vector = centre - light->positionInObject;
  const f32 dist = static_cast<f32>(light->vector.Length());
  // Chooses how vertices will be lit. With a range of 500 and a radius of 5, a centre 600 away
  // gives state 0 and no light, 150 away gives state 2 with one direction for all vertices, and 60
  // away gives state 1 with a direction per vertex. The range is measured to the centre, so the
  // object drops out as a whole.
  if (dist > light->attenuationCoefficients[3]) {
    light->pointState = 0;
  } else if (dist > 20.0f * radius) {
    // Past 20 radii the direction to points of the sphere differs from that to its centre by less
    // than 3 degrees, so one vector and one attenuation serve them all. For a radius of zero or
    // more, dist is above zero here and can be divided by.
    light->vector.DivideBy(dist);
    light->attenuation = Attenuation(light, dist);
    light->pointState = 2;
  } else {
    light->pointState = 1;
  }
}

// State 2 reads the vector and attenuation that PointPrepare left, so nothing may change them
// between the two calls. State 1 uses the same fields as working space and fills them again for
// each vertex.
void PointShadeVertex(RKLight* light, const RKObjectVertex& vertex, f32 acc[3]) {
  if (light->pointState == 0) return;
  if (light->pointState == 1) {
    light->vector = vertex.position - light->positionInObject;
    const f32 length = static_cast<f32>(light->vector.Length());
    // A vertex exactly at the light keeps a zero vector; its dot product is 0 and the light adds
    // nothing to it.
    if (length > 0.0f) light->vector.DivideBy(length);
    light->attenuation = Attenuation(light, length);
  }
  const f32 d = -Dot(light->vector, vertex.normal);
  // Surfaces turned away from the light are skipped, since a negative d would take colour away
  // from the other lights.
  if (d >= 0.0f) AddColour(acc, light->attenuation * 65535.0f * d, light->colour);
}

// Works wholly from worldPosition, with a direction and attenuation for each vertex; pointState
// and the range play no part. It leaves its own values in vector and attenuation, replacing those
// PointPrepare stored for a distant object.
void PointShadeWorldVertex(RKLight* light, const RKObjectVertex& vertex, f32 acc[3]) {
  light->vector = vertex.position - light->worldPosition;
  const f32 length = static_cast<f32>(light->vector.Length());
  if (length > 0.0f) light->vector.DivideBy(length);
  light->attenuation = Attenuation(light, length);
  const f32 d = -Dot(light->vector, vertex.normal);
  if (d >= 0.0f) AddColour(acc, light->attenuation * 65535.0f * d, light->colour);
}

}  // namespace

// The mask wraps any index into the table, which holds only while the table size is a power of
// two. The pointer refers to static data and stays valid for the whole run.
const Point3F* NormalFromIndex(u32 index) { return &kNormalTable[index & (kNormalTableSize - 1)]; }

// ---- Light ----

void RKLight::Install() {
  // The type is read here and not at each vertex, so a change of type takes effect at the next
  // Install. An unknown type ends up inactive with all three functions null.
  switch (type) {
    case kLightDirectional:
      Prepare = DirectionalPrepare;
      ShadeVertex = DirectionalShadeVertex;
      ShadeWorldVertex = DirectionalShadeWorldVertex;
      break;
    case kLightPoint:
      Prepare = PointPrepare;
      ShadeVertex = PointShadeVertex;
      ShadeWorldVertex = PointShadeWorldVertex;
      break;
    default:
      Release();
      return;
  }
  active = 1;
  // Clearing the flag makes the next Prepare work out the object-space values again, and the
  // factor of 1 means unshadowed until then.
  prepared = 0;
  shadowFactor = 1.0f;
}

// Switches the light off without freeing it; Install can bring it back.
void RKLight::Release() {
  active = 0;
  Prepare = nullptr;
  ShadeVertex = nullptr;
  ShadeWorldVertex = nullptr;
}

// ---- Light set ----

RKLightSet::RKLightSet() {
  worldToObject.Identity();
  worldToObject.kind = kRotationIdentity;
}

// Scales the colour to the accumulator's range: 0.25 becomes 16384. Values are not clamped.
void RKLightSet::SetAmbient(f32 r, f32 g, f32 b) {
  ambient[0] = r * 65536.0f;
  ambient[1] = g * 65536.0f;
  ambient[2] = b * 65536.0f;
}

// The set keeps the pointer, so the light has to outlive its use here. The light is not installed
// by this call; the next BeginFrame does that. Repeats are not looked for, and a light added twice
// counts twice.
bool RKLightSet::AddLight(RKLight* light) {
  if (!light || count >= kMaxLights) return false;
  lights[count++] = light;
  // The new light has not seen the current object, so the set no longer counts as prepared.
  lightsPrepared = 0;
  return true;
}

// Lights are installed first, so their functions are in place before anything is prepared, and the
// set becomes current last. PrepareLights is left to the caller, who knows the object's sphere.
void RKLightSet::BeginFrame() {
  for (i32 i = 0; i < count; ++i) lights[i]->Install();
  PrepareForObject();
  gCurrentLightSet = this;
}

// The lights stay in the list, so a later BeginFrame can start them again. The global is cleared
// only if it still points here; a set begun after this one stays current.
void RKLightSet::Deactivate() {
  for (i32 i = 0; i < count; ++i) lights[i]->Release();
  if (gCurrentLightSet == this) gCurrentLightSet = nullptr;
}

// Must run whenever the camera is given another object's transform. Without a camera or an object
// transform the old matrix stays in place and hasObject is 0.
void RKLightSet::PrepareForObject() {
  lightsPrepared = 0;
  RKCamera* camera = GetCurrentCamera();
  if (camera && camera->objectTransformSet) {
    worldToObject = camera->GetObjectToWorld();
    worldToObject.Inverse();
    // The direction or position cached in each light belongs to the previous object, and Prepare
    // would keep it if the flag stayed set.
    for (i32 i = 0; i < count; ++i) lights[i]->prepared = 0;
    hasObject = 1;
  } else {
    hasObject = 0;
  }
}

// Centre and radius are in object space, so PrepareForObject has to come first to supply the
// matrix. It can be called again for another sphere of the same object: the cached light vectors
// are kept, while distance, state and shadow are redone.
void RKLightSet::PrepareLights(const Point3F& centre, f32 radius) {
  for (i32 i = 0; i < count; ++i) {
    RKLight* light = lights[i];
    if (light->IsUsable()) light->Prepare(light, centre, radius, worldToObject);
  }
  lightsPrepared = 1;
}

// Position and normal are in object space, matching what Prepare left in the lights. Ambient is
// the starting value, so a set without usable lights still gives the ambient colour.
void RKLightSet::ShadeVertex(const RKObjectVertex& vertex, i32 out[3]) {
  f32 acc[3] = {ambient[0], ambient[1], ambient[2]};
  for (i32 i = 0; i < count; ++i) {
    RKLight* light = lights[i];
    if (light->IsUsable()) light->ShadeVertex(light, vertex, acc);
  }
  // Converting once after the sum keeps the fractions of the single lights, which rounding each of
  // them would lose.
  FloatColorToInt(acc, out);
}

// Serves vertices that store a table index in place of a normal; the index wraps, so no value is
// out of range.
void RKLightSet::ShadeVertexByNormalIndex(const Point3F& position, u32 normalIndex, i32 out[3]) {
  const RKObjectVertex vertex{position, *NormalFromIndex(normalIndex)};
  ShadeVertex(vertex, out);
}

// Position and normal are in world coordinates here. The matrix and the prepared flags are not
// consulted, so BeginFrame is enough, but lights that are not usable are still skipped.
void RKLightSet::ShadeWorldVertex(const RKObjectVertex& vertex, i32 out[3]) {
  f32 acc[3] = {ambient[0], ambient[1], ambient[2]};
  for (i32 i = 0; i < count; ++i) {
    RKLight* light = lights[i];
    if (light->IsUsable()) light->ShadeWorldVertex(light, vertex, acc);
  }
  FloatColorToInt(acc, out);
}
