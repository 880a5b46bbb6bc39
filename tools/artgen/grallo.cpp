// The grallo: its parts, colours and walk poses.
#include "tools/artgen/grallo.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/artgen/palette.h"

namespace artgen {
namespace {

constexpr float kPi = 3.14159265f;

// The icon is small: its eye is drawn larger to stay readable.
constexpr float kPortraitEye = 1.15f;

// Groups: parts of one group meet without a seam; markings name the group they lie on.
enum Group {
    kFarEar,
    kFarEarInside,
    kTail,
    kTailRing,
    kFarLeg,
    kBody,
    kBelly,
    kStripe,
    kHead,
    kMuzzle,
    kMouth,
    kEye,
    kIris,
    kGlint,
    kNose,
    kNearEar,
    kNearEarInside,
    kEarHair,
    kNearHindLeg,
    kNearForeLeg,
    kPaw,
};

const std::vector<std::uint8_t> kFur = {kDarkGrey, kLightGrey, kWhite};
const std::vector<std::uint8_t> kFarFur = {kBlack, kDarkGrey, kLightGrey};
const std::vector<std::uint8_t> kFarLegFur = {kDarkGrey, kLightGrey};
const std::vector<std::uint8_t> kPale = {kLightGrey, kWhite};
const std::vector<std::uint8_t> kTeal = {kDarkCyan, kCyan};
const std::vector<std::uint8_t> kEarInside = {kDarkRed, kRed};
const std::vector<std::uint8_t> kDark = {kBlack, kDarkGrey};

Vec2 Rotate(Vec2 v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Part MakePart(std::vector<Shape> shapes, std::vector<std::uint8_t> ramp, int group) {
    Part part;
    part.shapes = std::move(shapes);
    part.ramp = std::move(ramp);
    part.group = group;
    return part;
}

Part MakeMarking(std::vector<Shape> shapes, std::vector<std::uint8_t> ramp, int group, int clip) {
    Part part = MakePart(std::move(shapes), std::move(ramp), group);
    part.clip = clip;
    part.seam = false;
    return part;
}

struct LegBuild {
    Vec2 hip;
    float upper, lower;  // lengths of thigh and shin
    float rTop, rKnee, rAnkle;
    std::optional<Shape> top;  // the shoulder or haunch that the leg hangs from
};

// A two-bone leg reaching from its hip to where its pose puts the foot, with a paw.
void AddLeg(Figure& figure, const LegBuild& b, const LegPose& leg, std::vector<std::uint8_t> ramp,
            float bias, int group, std::uint8_t seamColour) {
    Vec2 ankle{b.hip.x + leg.footDx, kGround - 6 - leg.lift};
    Vec2 d = ankle - b.hip;
    float reach = std::sqrt(d.x * d.x + d.y * d.y);
    float span = std::clamp(reach, std::abs(b.upper - b.lower) + 1, b.upper + b.lower - 0.01f);
    float cosA = (b.upper * b.upper + span * span - b.lower * b.lower) / (2 * b.upper * span);
    float turn = std::acos(std::clamp(cosA, -1.0f, 1.0f)) * -leg.bend;
    float base = std::atan2(d.y, d.x);
    Vec2 knee = b.hip + Vec2{std::cos(base + turn), std::sin(base + turn)} * b.upper;
    // A paw on the ground points forward; a lifted one hangs, toes down.
    float hang = std::clamp(leg.lift / 12, 0.0f, 1.0f) * 1.1f;
    Vec2 toe = ankle + Rotate({-3.5f, 2}, -hang);
    std::vector<Shape> shapes = {Capsule(b.hip, b.rTop, knee, b.rKnee),
                                 Capsule(knee, b.rKnee, ankle, b.rAnkle),
                                 Ellipse(toe, 6.5f, 4, -hang)};
    if (b.top)
        shapes.push_back(*b.top);
    Part part = MakePart(shapes, ramp, group);
    part.blend = 4;
    part.depth = 7;
    part.bias = bias;
    part.seamColour = seamColour;
    figure.push_back(part);
    Part paw =
        MakeMarking({Ellipse(toe + Rotate({0, 1}, -hang), 8, 5.5f, -hang)}, kDark, kPaw, group);
    paw.bias = 0.3f;
    figure.push_back(paw);
}

// A cubic curve, along which the tail is laid.
struct Curve {
    Vec2 p0, p1, p2, p3;

    Vec2 At(float t) const {
        float u = 1 - t;
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    }
    // Unit vector across the curve at t, to its left when walking from p0.
    Vec2 Across(float t) const {
        Vec2 ahead = At(std::min(t + 0.02f, 1.0f)) - At(std::max(t - 0.02f, 0.0f));
        float len = std::sqrt(ahead.x * ahead.x + ahead.y * ahead.y);
        return {ahead.y / len, -ahead.x / len};
    }
};

void AddTail(Figure& figure, const Pose& pose) {
    Curve curve{pose.rump + Vec2{12, -12}, pose.rump + Vec2{40, -8}, pose.tailMid, pose.tailTip};
    const int kSegments = 24;
    // Slim where it leaves the rump, bushy in the middle, a rounded tip.
    auto radius = [](float t) { return 5 + 10 * std::sin(kPi * std::pow(t, 0.8f) * 0.82f + 0.1f); };
    std::vector<Shape> tail;
    for (int i = 0; i < kSegments; ++i) {
        float t0 = float(i) / kSegments, t1 = float(i + 1) / kSegments;
        tail.push_back(Capsule(curve.At(t0), radius(t0), curve.At(t1), radius(t1)));
    }
    Part part = MakePart(tail, kFur, kTail);
    part.blend = 3;
    part.depth = 9;
    part.seamColour = kDarkGrey;
    figure.push_back(part);
    // Teal rings across the tail, the last one its tip.
    for (float t : {0.42f, 0.66f, 1.0f}) {
        Vec2 c = curve.At(t), across = curve.Across(t) * (radius(t) + 2);
        float half = t == 1.0f ? 11 : 4;
        Part ring =
            MakeMarking({Capsule(c - across, half, c + across, half)}, kTeal, kTailRing, kTail);
        ring.bias = -0.2f;
        figure.push_back(ring);
    }
}

// A leaf-shaped ear from its base to its tip, fur outside and red within.
void AddEar(Figure& figure, Vec2 base, Vec2 tip, float swing, bool near) {
    tip = base + Rotate(tip - base, swing);
    Vec2 axis = tip - base;
    float len = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    float angle = std::atan2(axis.y, axis.x);
    Part ear =
        MakePart({Capsule(base, 9, tip, 2), Ellipse(base + axis * 0.42f, len * 0.42f, 12, angle)},
                 near ? kFur : kFarFur, near ? kNearEar : kFarEar);
    ear.blend = 6;
    ear.depth = 7;
    ear.seamColour = kDarkGrey;
    if (!near)
        ear.bias = -0.05f;
    figure.push_back(ear);
    Vec2 toFront = Rotate(axis * (1 / len), -kPi / 2) * 2.5f;
    Part inside =
        MakeMarking({Ellipse(base + axis * 0.5f + toFront, len * 0.36f, 5.5f, angle),
                     Capsule(base + axis * 0.5f + toFront, 4, tip - axis * 0.1f, 1)},
                    kEarInside, near ? kNearEarInside : kFarEarInside, near ? kNearEar : kFarEar);
    inside.blend = 3;
    inside.bias = near ? 0.05f : -0.3f;
    figure.push_back(inside);
    if (!near)
        return;
    // Pale hairs growing from the bottom of the ear over its red inside.
    std::vector<Shape> hairs;
    for (float k : {-1.0f, 0.0f, 1.0f}) {
        Vec2 root = base + axis * 0.12f + toFront * (0.4f + 0.8f * k);
        hairs.push_back(Capsule(root, 1.6f, root + Rotate(axis, 0.12f * k) * 0.3f, 0.4f));
    }
    Part fluff = MakeMarking(hairs, {kLightGrey, kWhite}, kEarHair, kNearEarInside);
    fluff.bias = 0.2f;
    figure.push_back(fluff);
}

// Pointed tufts of fur, each from its root (radius r) to its tip.
Part MakeTufts(const std::vector<std::pair<Vec2, Vec2>>& tufts, float r,
               std::vector<std::uint8_t> ramp, int group) {
    std::vector<Shape> shapes;
    for (const auto& [root, tip] : tufts) shapes.push_back(Capsule(root, r, tip, 2));
    Part part = MakePart(shapes, std::move(ramp), group);
    part.depth = 4;
    part.seam = false;
    return part;
}

// The hind legs hang from the haunch. Sitting, the thigh rests folded inside the haunch and
// only the shin lies forward along the ground.
LegBuild HindLeg(const Pose& pose, bool near) {
    if (pose.sitting) {
        Vec2 hip = pose.rump + Vec2{near ? 14.0f : 6.0f, 22};
        std::optional<Shape> haunch;
        if (near)
            haunch = Ellipse(pose.rump + Vec2{-2, 2}, 21, 23, -0.6f);
        return {hip, 6, 30, 9, 7, 4.5f, haunch};
    }
    if (near) {
        return {pose.rump + Vec2{2, 12},
                32,
                35,
                10,
                6,
                4.5f,
                Ellipse(pose.rump + Vec2{2, 0}, 16, 21, -0.35f)};
    }
    return {pose.rump + Vec2{-6, 8}, 33, 35, 10, 6, 4.5f, std::nullopt};
}

LegBuild ForeLeg(const Pose& pose, bool near) {
    if (near) {
        return {
            pose.chest + Vec2{2, 14}, 32, 35, 9, 6, 4.5f, Ellipse(pose.chest + Vec2{2, 12}, 8, 10)};
    }
    return {pose.chest + Vec2{10, 10}, 33, 35, 9, 6, 4.5f, std::nullopt};
}

Vec2 HeadPoint(const Pose& pose, Vec2 v) {
    return pose.head + Rotate(v, pose.headTilt);
}

// Torso and neck, the pale belly and chest, and the stripes on the back.
void AddBody(Figure& f, const Pose& pose) {
    auto head = [&](Vec2 v) { return HeadPoint(pose, v); };
    Vec2 neckBase = pose.chest + Vec2{-6, -10};
    Part body = MakePart(
        {Ellipse(pose.chest, 28, 29), Ellipse(pose.rump, 27, 27),
         Capsule(pose.chest, 25, pose.rump, 25), Capsule(neckBase, 17, head({11, 15}), 14)},
        kFur, kBody);
    body.blend = 10;
    body.depth = 16;
    f.push_back(body);
    Vec2 under = (pose.chest + pose.rump) * 0.5f + Vec2{-4, 22};
    Part belly = MakeMarking(
        {Ellipse(under, 36, 12, std::atan2(pose.rump.y - pose.chest.y, pose.rump.x - pose.chest.x)),
         Ellipse(pose.chest + Vec2{-16, 0}, 12, 22, 0.3f)},
        kPale, kBelly, kBody);
    belly.bias = 0.35f;
    f.push_back(belly);
    Part ruff = MakeTufts({{pose.chest + Vec2{-17, -4}, pose.chest + Vec2{-29, 3}},
                           {pose.chest + Vec2{-14, 7}, pose.chest + Vec2{-25, 15}}},
                          7, {kWhite}, kBody);
    f.push_back(ruff);
    // Three teal stripes across the back, square to the spine whatever the pose.
    Vec2 spine = pose.rump - pose.chest;
    float spineAngle = std::atan2(spine.y, spine.x);
    Vec2 up = Rotate({0, -1}, spineAngle), back = Rotate({1, 0}, spineAngle);
    for (int i = 0; i < 3; ++i) {
        Vec2 top = pose.chest + spine * (0.38f + 0.22f * i) + up * 30;
        Part stripe =
            MakeMarking({Capsule(top, 5, top - up * 18 + back * 5, 1.5f)}, kTeal, kStripe, kBody);
        stripe.bias = -0.3f;
        f.push_back(stripe);
    }
}

// Skull, face and the near ear; the far ear goes behind everything and is added apart.
void AddHead(Figure& f, const Pose& pose, float eyeScale) {
    auto head = [&](Vec2 v) { return HeadPoint(pose, v); };
    Part skull = MakePart({Ellipse(head({0, 0}), 30, 26.5f), Ellipse(head({-4.5f, 11}), 24, 17.5f),
                           Ellipse(head({-27.5f, 12}), 17.5f, 12.5f, pose.headTilt)},
                          kFur, kHead);
    skull.blend = 8;
    skull.depth = 15;
    skull.seamColour = kDarkGrey;
    f.push_back(skull);
    Part muzzle = MakeMarking({Ellipse(head({-26.5f, 17.5f}), 18.5f, 9.5f, pose.headTilt),
                               Ellipse(head({4.5f, 22}), 15, 6.5f, pose.headTilt)},
                              kPale, kMuzzle, kHead);
    muzzle.bias = 0.3f;
    f.push_back(muzzle);
    if (pose.mouthOpen) {
        Part mouth = MakeMarking({Capsule(head({-37.5f, 16.5f}), 2.7f, head({-24, 20}), 1)},
                                 {kDarkRed}, kMouth, kMuzzle);
        mouth.seam = true;
        f.push_back(mouth);
    } else {
        // A closed mouth with a small upturn at its corner.
        f.push_back(MakeMarking({Capsule(head({-37, 16.5f}), 0.8f, head({-28, 19.5f}), 0.8f),
                                 Capsule(head({-28, 19.5f}), 0.8f, head({-24.5f, 17.5f}), 0.7f)},
                                {kBlack}, kMouth, kMuzzle));
    }
    Part blush = MakeMarking({Ellipse(head({-6, 11}), 6.5f, 3.5f)}, {kRed, kWhite}, kMuzzle, kHead);
    blush.flat = true;
    f.push_back(blush);
    auto eye = [&](Vec2 v) { return head(Vec2{-11, -3.3f} + v * eyeScale); };
    float e = eyeScale;
    f.push_back(MakeMarking({Ellipse(eye({0, 0}), 7 * e, 8.8f * e)}, {kBlack}, kEye, kHead));
    f.push_back(MakeMarking({Ellipse(eye({0, 5.5f}), 5 * e, 3.8f * e)}, {kDarkCyan}, kIris, kEye));
    f.push_back(
        MakeMarking({Ellipse(eye({-2.8f, -3.9f}), 2.6f * e, 2.8f * e)}, {kWhite}, kGlint, kEye));
    f.push_back(
        MakeMarking({Ellipse(eye({2.8f, 4.2f}), 1.5f * e, 1.5f * e)}, {kWhite}, kGlint, kIris));
    Part nose = MakePart({Ellipse(head({-44, 7.7f}), 6, 5, pose.headTilt)}, kDark, kNose);
    nose.depth = 4;
    nose.bias = -0.2f;
    f.push_back(nose);

    AddEar(f, head({9, -19}), head({23, -62}), pose.earSwing, true);
}

void AddFarEar(Figure& f, const Pose& pose) {
    AddEar(f, HeadPoint(pose, {-4.5f, -20}), HeadPoint(pose, {-3, -64}), pose.earSwing, false);
}

}  // namespace

Pose FramePose(int frame) {
    Pose p;
    // The two diagonal pairs of legs of the stride: near fore with far hind, and the others.
    auto strideA = [](Pose& q, float reach) {
        q.foreNear = {-reach, 0, -1};
        q.hindFar = {-reach + 4, 0, 1};
        q.foreFar = {reach - 4, 0, -1};
        q.hindNear = {reach, 0, 1};
    };
    auto strideB = [](Pose& q, float reach) {
        q.foreFar = {-reach, 0, -1};
        q.hindNear = {-reach + 4, 0, 1};
        q.foreNear = {reach - 4, 0, -1};
        q.hindFar = {reach, 0, 1};
    };
    auto lift = [](Pose& q, float dy) {
        q.chest.y -= dy;
        q.rump.y -= dy;
        q.head.y -= dy;
    };
    switch (frame) {
        case 0:  // stride, near foreleg forward
            strideA(p, 15);
            break;
        case 1:  // passing: near fore and far hind carry, the others swing through
            lift(p, 2);
            p.foreNear = {0, 0, -1};
            p.hindFar = {0, 0, 1};
            p.foreFar = {4, 12, -1};
            p.hindNear = {-4, 11, 1};
            p.tailMid = {184, 74};
            p.tailTip = {170, 30};
            break;
        case 2:  // sitting, never walked
            p.chest = {88, 110};
            p.rump = {126, 158};
            p.head = {60, 62};
            p.foreNear = {0, 0, -1};
            p.foreFar = {6, 0, -1};
            p.hindNear = {-34, 0, -1};
            p.hindFar = {-34, 0, -1};
            p.tailMid = {190, 168};
            p.tailTip = {180, 178};
            p.sitting = true;
            break;
        case 3:  // stride, far foreleg forward, ears pricked
            strideB(p, 15);
            p.earSwing = -0.12f;
            break;
        case 4:  // long stride with the head up and the mouth open
            strideA(p, 18);
            p.head = {52, 66};
            p.headTilt = -0.08f;
            p.mouthOpen = true;
            break;
        case 5:  // stride with the tail raised high
            strideB(p, 17);
            p.tailMid = {186, 66};
            p.tailTip = {160, 24};
            p.earSwing = 0.1f;
            break;
        case 6:  // passing with the head lowered, the other pair carrying
            lift(p, 2);
            p.foreFar = {0, 0, -1};
            p.hindNear = {0, 0, 1};
            p.foreNear = {4, 12, -1};
            p.hindFar = {-4, 11, 1};
            p.head = {52, 75};
            p.headTilt = 0.14f;
            p.earSwing = 0.08f;
            p.tailMid = {186, 90};
            p.tailTip = {182, 50};
            break;
    }
    return p;
}

Figure BuildFigure(const Pose& pose) {
    Figure f;
    AddFarEar(f, pose);
    AddTail(f, pose);
    // The far legs are a shade darker than the near ones and outlined against them.
    AddLeg(f, ForeLeg(pose, false), pose.foreFar, kFarLegFur, -0.12f, kFarLeg, kBlack);
    AddLeg(f, HindLeg(pose, false), pose.hindFar, kFarLegFur, -0.12f, kFarLeg, kBlack);
    AddBody(f, pose);
    AddHead(f, pose, 1);
    AddLeg(f, HindLeg(pose, true), pose.hindNear, kFur, 0, kNearHindLeg, kDarkGrey);
    AddLeg(f, ForeLeg(pose, true), pose.foreNear, kFur, 0, kNearForeLeg, kDarkGrey);
    return f;
}

Figure BuildPortrait(const Pose& pose) {
    Figure f;
    AddFarEar(f, pose);
    AddHead(f, pose, kPortraitEye);
    return f;
}

View FrameView() {
    const float kScale = 0.92f;
    View v;
    v.scale = kScale;
    v.origin = Vec2{100, kGround} - Vec2{100, kGround} * (1 / kScale);
    return v;
}

View HeadView(const Pose& pose, int size) {
    // The head from the nose to the back of the skull and from the ear tips to the jaw.
    const float kSpan = 102;
    const Vec2 kCentre{-10, -19};
    View v;
    v.scale = size / kSpan;
    v.origin = pose.head + kCentre - Vec2{kSpan / 2, kSpan / 2};
    v.dither = false;
    return v;
}

}  // namespace artgen
