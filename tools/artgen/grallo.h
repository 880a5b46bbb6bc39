// The animal: its shape, colours and the seven poses of its walk, as parameters.
//
// The grallo is a plump, silver-furred creature on long slender legs, with a big round
// head, a short snout, tall pointed ears with red insides and a bushy tail ringed in teal,
// which it carries curled up over its back. All coordinates are those of a 200 x 200 frame
// of the animal facing left (its head at the left), y growing downward; its feet stand on
// the ground line kGround.
#pragma once

#include "tools/artgen/raster.h"

namespace artgen {

inline constexpr int kFrameSize = 200;
inline constexpr int kFrameCount = 7;
inline constexpr float kGround = 191;

// One leg: where its foot stands relative to its hip, how far it is lifted off the ground
// and which way its joint bends (+1 toward the tail, -1 toward the head).
struct LegPose {
    float footDx = 0;
    float lift = 0;
    float bend = 1;
};

struct Pose {
    Vec2 chest{84, 108};  // centre of the chest
    Vec2 rump{136, 110};  // centre of the hindquarters
    Vec2 head{54, 68};    // centre of the skull
    float headTilt = 0;   // radians; positive turns the nose down
    float earSwing = 0;   // radians; positive lays the ears back
    LegPose foreNear, foreFar, hindNear, hindFar;
    Vec2 tailMid{190, 62};  // the tail's middle control point
    Vec2 tailTip{164, 38};  // where the tail ends
    bool mouthOpen = false;
    bool sitting = false;  // hind legs folded under the haunch
};

// The pose of frame 0..6 of the left-facing walk.
Pose FramePose(int frame);

// The figure of the animal in a pose, back to front.
Figure BuildFigure(const Pose& pose);

// The frames' view: the figure a little reduced about the middle of the ground line, which
// stays where it is, so that ears, nose and tail keep clear of the frame's edges.
View FrameView();

// The head alone, for the icon.
Figure BuildPortrait(const Pose& pose);

// The icon's view of the portrait: the head fitted to a square of `size` pixels.
View HeadView(const Pose& pose, int size);

}  // namespace artgen
