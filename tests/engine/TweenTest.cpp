/*
 * Checks easing curves, single tweens and sequences by moving them to chosen times or by stepping
 * engine frames, and then reading the animated property. Goto sets a value straight from the time
 * and runs no callbacks, which suits checks of the curve; Frames sends time through the engine and
 * so covers delays, loops, callbacks and the end of a tween's life. A tween takes its start value
 * when it begins to move, so the tests put the object in place first. A finished or killed tween
 * is gone, and TweenRef is used to ask whether it still exists.
 */
#include "EngineFixture.h"

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float EPS = 1e-4f;

// The tolerance can be passed in for values that build up rounding over several frames.
void ExpectNear(Vector3 a, Vector3 b, float eps = EPS) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TweenTest : public EngineTest {
  protected:
    // Creates a root object, so its local and world positions are the same.
    Transform* NewTransform(const char* name = "t", Vector3 at = {}) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetLocalPosition(at);
        return g->transform();
    }
    // Steps `frames` frames of `dt` seconds.
    void Frames(int frames, double dt = 0.1) { Engine::RunFrames(frames, dt); }
};

// ---- eases

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop takes InOutBounce as the last value of the enum; a curve added behind it would not
    // be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(Easing::Name(e)));
        // Both ends are compared exactly, since a tween is expected to land on its target without
        // a rounding rest. Times outside 0 to 1 are held at the nearer end.
        EXPECT_EQ(Easing::Evaluate(e, 0), 0.f);
        EXPECT_EQ(Easing::Evaluate(e, 1), 1.f);
        EXPECT_EQ(Easing::Evaluate(e, -3), 0.f);
        EXPECT_EQ(Easing::Evaluate(e, 7), 1.f);
        EXPECT_EQ(Easing::Parse(Easing::Name(e)), e);
    }
    // Names are matched with their case: "outquad" is not OutQuad.
    EXPECT_FALSE(Easing::Parse("outquad").has_value());
}

TEST(EaseTest, KnownValues) {
    // The expected values follow from the formulas. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125,
    // OutSine at a third is the sine of 30 degrees, and InExpo at 0.5 is 2 to the power of -5. An
    // In curve mirrors its Out curve as 1 - Out(1 - t), which turns the bounce value 0.765625 into
    // 1 - 0.765625.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 1 - 0.03125f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.f / 3, 0.5f},
        {Ease::InExpo, 0.5f, 1.f / 32},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 1 - 0.765625f},
        // Out elastic, amplitude 1, period 0.3: the first crest is at t = 0.15, 2^-1.5 above 1.
        {Ease::OutElastic, 0.15f, 1 + std::pow(2.f, -1.5f)},
        {Ease::InElastic, 0.85f, -std::pow(2.f, -1.5f)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(Easing::Name(c.ease)));
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
    // Back overshoots past the end and dips below the start; the overshoot is a parameter.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f), 1.f);
    EXPECT_LT(Easing::Evaluate(Ease::InBack, 0.3f), 0.f);
    // The first number in the braces is the overshoot, and 3 carries the curve further past the
    // end than the default does.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f, {3, 1, 0.3f}), Easing::Evaluate(Ease::OutBack, 0.7f));
    // Elastic swings around the end and settles there.
    float lo = 2, hi = -1;
    for (float t = 0.3f; t < 1; t += 0.01f) {
        lo = std::min(lo, Easing::Evaluate(Ease::OutElastic, t));
        hi = std::max(hi, Easing::Evaluate(Ease::OutElastic, t));
    }
    EXPECT_LT(lo, 1.f);
    EXPECT_GT(hi, 1.f);
    // At 0.99 the swing has shrunk to about 2 to the power of -9.9, roughly 0.001, well within the
    // tolerance.
    EXPECT_NEAR(Easing::Evaluate(Ease::OutElastic, 0.99f), 1.f, 0.01f);
}

// ---- values at chosen times

TEST_F(TweenTest, EveryKindAtChosenTimes) {
    GameObject* canvasObject = RectTransform::CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* imageObject = RectTransform::CreateObject("Image", canvasObject);
    auto* image = imageObject->AddComponent<Image>();
    auto* text = RectTransform::CreateObject("Text", canvasObject)->AddComponent<Text>();
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    auto* slider = RectTransform::CreateObject("Slider", canvasObject)->AddComponent<Slider>();
    int sliderEvents = 0;
    slider->onValueChanged.AddListener([&](float) { ++sliderEvents; });
    float plain = 2;
    Vector2 v2{1, 1};
    Color c{0, 0, 0, 1};

    // The offset of 10 separates world from local positions. Moving to world x 30 passes 20
    // half-way, while a tween that mixed up the two spaces would give another number.
    Transform* parent = NewTransform("parent", {10, 0, 0});
    Transform* t = GameObject::Create("child", parent->gameObject())->transform();
    t->SetLocalPosition({0, 0, 0});

    // Each case creates its tween inside a function, so the start value is taken after the loop
    // has reset the object.
    struct Case {
        std::string name;
        std::function<PropertyTween*()> make;
        std::function<float()> read;
        float atHalf, atEnd;
    };
    // Some readers add a second value to show that it is left alone: ScaleX reads 0.5 + 1 at half
    // time and 0 + 1 at the end, where the 1 is the untouched y scale.
    std::vector<Case> cases = {
        {"Move (world)",
         [&] {
             return Tween::Move(t, {30, 20, 0}, 2);
         },
         [&] { return t->position().x; }, 20, 30},
        {"MoveLocal",
         [&] {
             return Tween::MoveLocal(t, {30, 20, 0}, 2);
         },
         [&] { return t->localPosition().y; }, 10, 20},
        {"MoveY keeps x", [&] { return Tween::MoveY(t, 8, 2); },
         [&] { return t->localPosition().x + t->position().y; }, 4, 8},
        {"MoveLocalX", [&] { return Tween::MoveLocalX(t, -4, 2); }, [&] { return t->localPosition().x; }, -2,
         -4},
        {"Scale", [&] { return Tween::Scale(t, 3.f, 2); }, [&] { return t->localScale().z; }, 2, 3},
        {"ScaleX", [&] { return Tween::ScaleX(t, 0, 2); },
         [&] { return t->localScale().x + t->localScale().y; }, 1.5f, 1},
        {"Rotate spins through -360", [&] { return Tween::RotateLocal(t, -360, 2); },
         [&] { return t->localEulerAngles().z; }, -180, -360},
        {"Fade image", [&] { return Tween::Fade(image, 0, 2); }, [&] { return image->color().a; }, 0.5f, 0},
        {"ColorTo text",
         [&] {
             return Tween::ColorTo(text, {1, 0.5f, 0, 1}, 2);
         },
         [&] { return text->color().b; }, 0.5f, 0},
        {"Fade group", [&] { return Tween::Fade(group, 0.5f, 2); }, [&] { return group->alpha(); }, 0.75f,
         0.5f},
        {"Slider", [&] { return Tween::SliderValue(slider, 1, 2); }, [&] { return slider->value(); }, 0.5f,
         1},
        {"To float", [&] { return Tween::To([&] { return plain; }, [&](float v) { plain = v; }, 6.f, 2); },
         [&] { return plain; }, 4, 6},
        {"To Vector2",
         [&] {
             // The vector goes from (1, 1) over (2, 0) to (3, -1).
             return Tween::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{3, -1}, 2);
         },
         [&] { return v2.x + v2.y; }, 2, 2},
        {"To Color",
         [&] {
             return Tween::To([&] { return c; }, [&](Color v) { c = v; }, Color{1, 1, 1, 1}, 2);
         },
         [&] { return c.g; }, 0.5f, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The case before leaves the object half-way, so position, scale and angle are put back
        // before the next tween reads its start.
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalScale({1, 1, 1});
        t->SetLocalEulerAngles({0, 0, 0});
        // With a linear ease, half the time is half the distance, so the expected values are plain
        // midpoints.
        PropertyTween* tw = k.make()->SetEase(Ease::Linear);
        tw->Goto(1);
        EXPECT_NEAR(k.read(), k.atHalf, EPS);
        // Reaching the end through Goto does not finish the tween; it can still be moved back
        // afterwards.
        tw->Goto(2);
        EXPECT_EQ(k.read(), k.atEnd); // exactly on the target
        tw->Goto(1);                  // backwards too: a pure function of time
        EXPECT_NEAR(k.read(), k.atHalf, EPS);
        // Without this the tween would stay alive next to the following cases, which animate the
        // same objects.
        tw->Kill();
    }
    EXPECT_GT(sliderEvents, 0); // a slider tween goes through SetValue
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Transform* t = NewTransform();
    PropertyTween* tw = Tween::MoveLocalX(t, 100, 1)->SetEase(Ease::Linear)->SetDelay(0.5f);
    Frames(3); // 0.3 s: still waiting
    EXPECT_EQ(t->localPosition().x, 0);
    t->SetLocalPosition({50, 0, 0}); // moved by someone else before the tween starts
    // 0.3 s of the move cover 0.3 of the 50 units that remain from 50 to 100, giving 65. A start
    // value taken at creation would give 30.
    Frames(5);                       // 0.8 s: 0.3 s into the move from 50
    EXPECT_NEAR(t->localPosition().x, 65, 1e-3);
    EXPECT_TRUE(tw->IsPlaying());
    // 1.8 s in total is past the end at 1.5 s, delay included.
    Frames(10);
    EXPECT_EQ(t->localPosition().x, 100);
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
    Transform* t = NewTransform("t", {0, 0, 0});
    t->SetLocalEulerAngles({0, 0, 30});
    // A relative target of -360 from 30 ends at -330. The second loop starts from 30 again, so
    // after 1.5 s the angle is 30 - 180 = -150.
    Tween::RotateLocal(t, -360, 1)->SetRelative()->SetLoops(2)->SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(t->localEulerAngles().z, 30 - 180, 1e-3); // half-way through the second spin
    Frames(10);
    EXPECT_EQ(t->localEulerAngles().z, 30 - 360);
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        // At 1.25 s the second loop is a quarter done. Restart gives 25, Yoyo is on its way back
        // at 100 - 25 = 75, and Incremental adds the first loop for 125. The third Yoyo loop runs
        // forwards again and ends at 100, while Incremental ends at 3 * 100.
        float at1_25, atEnd;
    } cases[] = {{LoopType::Restart, 25, 100}, {LoopType::Yoyo, 75, 100}, {LoopType::Incremental, 125, 300}};
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Transform* t = NewTransform();
        int steps = 0;
        PropertyTween* tw =
            Tween::MoveLocalX(t, 100, 1)->SetEase(Ease::Linear)->SetLoops(3, c.type)->OnStepComplete([&] {
                ++steps;
            });
        // The reference reads as false once the tween has finished, when the plain pointer must no
        // longer be used.
        TweenRef ref = tw;
        tw->Goto(1.25f);
        EXPECT_NEAR(t->localPosition().x, c.at1_25, EPS);
        // Playing goes on from 1.25 s. The 20 frames last 2 s, more than the 1.75 s left, and pass
        // the ends of the second and third loops.
        tw->Play();
        Frames(20);
        EXPECT_NEAR(t->localPosition().x, c.atEnd, EPS);
        EXPECT_EQ(steps, 2); // the goto ran no callbacks for the first loop
        EXPECT_FALSE(ref);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompleted) {
    Transform* t = NewTransform();
    int steps = 0, completes = 0;
    TweenRef tw = Tween::Scale(t, 1.2f, 1)
                      ->SetEase(Ease::Linear)
                      ->SetLoops(-1, LoopType::Yoyo)
                      ->OnStepComplete([&] { ++steps; })
                      ->OnComplete([&] { ++completes; });
    Frames(105); // 10.5 s
    EXPECT_EQ(steps, 10);
    // Ten loops are complete and the eleventh runs upwards, so half of the 0.2 difference is added
    // to 1.
    EXPECT_NEAR(t->localScale().x, 1.1f, 1e-3); // loop 10 (even) half-way up
    EXPECT_TRUE(tw);
    // An endless tween does not complete by itself, so this is the one call that raises OnComplete
    // here.
    tw->Complete(); // ends the current loop at its end value
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(t->localScale().x, 1.2f, EPS);
    EXPECT_FALSE(tw);
}

// ---- punches and shakes

TEST_F(TweenTest, PunchesSwingAndReturnExactlyToRest) {
    Transform* t = NewTransform("t", {3, 4, 0});
    t->SetLocalScale({0.7f, 0.7f, 1});
    t->SetLocalEulerAngles({0, 0, 12});
    struct Case {
        std::string name;
        std::function<PropertyTween*()> make;
        std::function<Vector3()> read;
        // rest is the value before the punch, and punch is the vector it is pushed along.
        Vector3 rest, punch;
    };
    std::vector<Case> cases = {
        {"position",
         [&] {
             return Tween::PunchPosition(t, {10, 0, 0}, 1, 10, 1);
         },
         [&] { return t->localPosition(); },
         {3, 4, 0},
         {10, 0, 0}},
        {"rotation",
         [&] {
             return Tween::PunchRotation(t, {0, 0, 20}, 1.2f, 10, 1);
         },
         [&] { return t->localEulerAngles(); },
         {0, 0, 12},
         {0, 0, 20}},
        {"scale",
         [&] {
             return Tween::PunchScale(t, {0.3f, 0.3f, 0}, 0.5f, 5, 0);
         },
         [&] { return t->localScale(); },
         {0.7f, 0.7f, 1},
         {0.3f, 0.3f, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyTween* tw = c.make();
        TweenRef ref = tw;
        // The durations differ from case to case, so the sample times are taken as fractions of
        // the tween's own.
        float duration = tw->Duration();
        bool wentPast = false, wentOut = false;
        for (int i = 1; i < 50; ++i) {
            tw->Goto(duration * i / 50);
            Vector3 off = c.read() - c.rest;
            // The dot product with the punch tells the side: positive along the push, negative
            // behind the rest value. The small margin in the second test keeps rounding near zero
            // from counting as a swing back.
            float along = off.x * c.punch.x + off.y * c.punch.y + off.z * c.punch.z;
            wentOut |= along > 0;
            wentPast |= along < -1e-4f;
        }
        EXPECT_TRUE(wentOut);
        // Elasticity 1 swings past rest; 0 never does.
        EXPECT_EQ(wentPast, c.name != "scale");
        // The 15 frames last 1.5 s, longer than any of the three punches, so all of them finish.
        tw->Play();
        Frames(15);
        // Exact equality matters, since even a small remainder would add up over repeated punches.
        EXPECT_EQ(c.read(), c.rest);
        EXPECT_FALSE(ref);
    }
}

TEST_F(TweenTest, ShakeStaysInsideAFadingEnvelopeAndEndsAtRest) {
    // The shake is drawn from the shared generator, so the seed has to be set before the tween is
    // made.
    Random::InitState(7);
    Transform* t = NewTransform("t", {100, 200, 0});
    PropertyTween* tw = Tween::ShakePosition(t, 1, 20, 20, 50, false, true);
    std::vector<Vector3> path;
    float maxOffset = 0;
    for (int i = 1; i < 100; ++i) {
        float p = i / 100.f;
        tw->Goto(p);
        Vector3 off = t->localPosition() - Vector3{100, 200, 0};
        path.push_back(t->localPosition());
        // Linear between knots whose size falls with time: never above the strength left a knot earlier.
        EXPECT_LE(off.magnitude(), 20 * (1 - p + 1.f / 20) + 1e-3f) << "at " << p;
        maxOffset = std::max(maxOffset, off.magnitude());
    }
    // A shake that did not move at all would also stay inside the limit, so a real swing is
    // required as well.
    EXPECT_GT(maxOffset, 5);
    tw->Goto(1);
    EXPECT_EQ(t->localPosition(), (Vector3{100, 200, 0}));

    // Same seed, same shake; snapping gives whole units; a rotation shake returns to its angle.
    Random::InitState(7);
    Transform* u = NewTransform("u", {100, 200, 0});
    PropertyTween* again = Tween::ShakePosition(u, 1, 20, 20, 50, true, true);
    for (int i = 1; i < 100; ++i) {
        again->Goto(i / 100.f);
        Vector3 p = u->localPosition();
        // The two shakes differ just in snapping, so the snapped path must equal the rounded
        // points recorded from the first one.
        EXPECT_EQ(p.x, std::round(path[static_cast<size_t>(i - 1)].x));
        EXPECT_EQ(p.y, std::round(path[static_cast<size_t>(i - 1)].y));
    }
    u->SetLocalEulerAngles({0, 0, 45});
    PropertyTween* spin = Tween::ShakeRotation(u, 0.5f, 15, 10, 90, false, false);
    // Ten swings a second put the first knot at 0.1 s, so 0.05 s gives half of 15 added to 45. The
    // second argument lets the tween play on from there, and six frames take it past its end at
    // 0.5 s.
    spin->Goto(0.05f, true); // half-way to the first knot, a full-strength swing (no fade-out)
    EXPECT_NEAR(u->localEulerAngles().z, 45 + 7.5f, EPS);
    Frames(6);
    EXPECT_EQ(u->localEulerAngles().z, 45);
}

// ---- life: targets, kill and complete

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
    Transform* t = NewTransform();
    int calls = 0;
    // The three callbacks share one counter, so an unchanged count after the destruction shows
    // that neither OnUpdate, OnComplete nor OnKill ran.
    TweenRef tw =
        Tween::MoveLocalX(t, 10, 1)->OnComplete([&] { ++calls; })->OnKill([&] { ++calls; })->OnUpdate([&] {
            ++calls;
        });
    Frames(2);
    int before = calls;
    Object::Destroy(t->gameObject());
    Frames(1); // pending destruction already counts as gone
    EXPECT_FALSE(tw);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(Tween::ActiveCount(), 0);

    // A sequence without a target of its own dies once every targeted child has lost its target.
    Transform* a = NewTransform("a");
    // The loop is endless and the callback step has no target, so nothing except the loss of a can
    // end this sequence.
    TweenRef seq = Sequence::Create()
                       ->Append(Tween::MoveLocalX(a, 5, 1))
                       ->AppendCallback([&] { ++calls; })
                       ->SetLoops(-1);
    Frames(3);
    Object::Destroy(a->gameObject());
    Frames(2);
    EXPECT_FALSE(seq);
}

TEST_F(TweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    Journal log;
    // The tag is captured by value because the parameter is gone when the callbacks run later. The
    // journal outlives the tweens and can be held by reference.
    auto make = [&](Transform* t, const std::string& tag) {
        return Tween::MoveLocalX(t, 100, 1)
            ->SetEase(Ease::Linear)
            ->OnComplete([&, tag] { log.Add(tag + ".Complete"); })
            ->OnKill([&, tag] { log.Add(tag + ".Kill"); });
    };
    Transform* a = NewTransform("a");
    Transform* b = NewTransform("b");
    Transform* c = NewTransform("c");
    make(a, "a");
    make(b, "b");
    // With a delay of 5 s this tween has not begun to move when the others are stopped.
    make(c, "c")->SetDelay(5);
    Frames(5);
    // Kill returns how many tweens it ended, and the default leaves the value where it is.
    EXPECT_EQ(Tween::Kill(a->gameObject()), 1); // by the object that owns the target
    EXPECT_NEAR(a->localPosition().x, 50, 1e-3);
    // With true the tween first jumps to its end and reports Complete, then Kill.
    EXPECT_EQ(Tween::Kill(b, true), 1);
    EXPECT_EQ(b->localPosition().x, 100);
    EXPECT_TRUE(Tween::IsTweening(c));
    // Just c is left by now, so the count is one.
    EXPECT_EQ(Tween::KillAll(true), 1); // completes a tween still in its delay
    EXPECT_EQ(c->localPosition().x, 100);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"a.Kill", "b.Complete", "b.Kill", "c.Complete", "c.Kill"}));
    Frames(1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, NullTargetsGiveASafeDeadTween) {
    // The call still returns an object, so the chained setters need no null check. It is inactive
    // and a TweenRef to it reads as false.
    PropertyTween* tw =
        Tween::Move(nullptr, {1, 1, 1}, 1)->SetEase(Ease::OutBack)->SetLoops(2)->OnComplete([] {});
    EXPECT_FALSE(tw->IsActive());
    EXPECT_FALSE(TweenRef(tw));
    EXPECT_TRUE(Logged(LogLevel::Error, "Tween::Move: null target"));
    // The sequence stays empty, and the two frames check that an empty sequence can be stepped.
    Sequence::Create()->Append(tw); // adds nothing
    Frames(2);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    Transform* t = NewTransform();
    Transform* other = NewTransform("other");
    TweenRef victim = Tween::MoveLocalX(other, 100, 1);
    TweenRef spawned;
    int ticks = 0;
    // Declared before the tween is made, because the callback refers to it; it is filled in before
    // the first frame runs.
    TweenRef self;
    self = Tween::MoveLocalY(t, 100, 1)->OnUpdate([&] {
        // In the second update the callback ends another tween, creates one and ends itself, all
        // while the engine is going through the active tweens. That walk must cope with removals
        // and additions.
        if (++ticks == 2) {
            victim->Kill();
            spawned = Tween::MoveLocalZ(t, 5, 0.1f);
            self->Kill(); // itself, from its own callback
        }
    });
    Frames(3);
    // Three frames ran but the third made no further update, so the kill took effect at once.
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(self);
    EXPECT_FALSE(victim);
    float stoppedAt = other->localPosition().x;
    Frames(3);
    EXPECT_EQ(other->localPosition().x, stoppedAt);
    EXPECT_EQ(t->localPosition().z, 5); // the tween made inside the callback ran
    EXPECT_FALSE(spawned);
}

TEST_F(TweenTest, RunsAgainAfterTheEngineRestarts) {
    Transform* t = NewTransform();
    Tween::MoveLocalX(t, 10, 10);
    // The ten-second tween is still running here. Shutdown has to drop it, or it would carry a
    // dead target into the next start.
    Engine::Shutdown();
    EXPECT_EQ(Tween::ActiveCount(), 0);
    Start();
    Transform* u = NewTransform();
    Tween::MoveLocalX(u, 10, 1)->SetEase(Ease::Linear);
    // Half of the one-second move is done, so tweens are driven again after the restart.
    Frames(5);
    EXPECT_NEAR(u->localPosition().x, 5, 1e-3);
}

// ---- sequences

TEST_F(TweenTest, SequenceTimelineAndCallbacksInOrder) {
    Transform* t = NewTransform();
    Journal log;
    // The first move takes 0 to 1 with the scale beside it until 0.5. The callback sits at 1, and
    // the second move waits until 1.5 and ends at 2.5. The interval extends the total to 3, and
    // the inserted y move runs from 0 to 2.
    Sequence* seq = Sequence::Create();
    seq->Append(
           Tween::MoveLocalX(t, 10, 1)->SetEase(Ease::Linear)->OnComplete([&] { log.Add("move.Complete"); }))
        ->Join(Tween::ScaleX(t, 2, 0.5f)->SetEase(Ease::Linear))
        ->AppendCallback([&] { log.Add("cb@1"); })
        ->Append(Tween::MoveLocalX(t, 0, 1)->SetEase(Ease::Linear)->SetDelay(0.5f))
        ->AppendInterval(0.5f)
        ->InsertCallback(0.25f, [&] { log.Add("cb@0.25"); })
        ->Insert(0, Tween::MoveLocalY(t, 4, 2)->SetEase(Ease::Linear))
        ->OnStart([&] { log.Add("seq.Start"); })
        ->OnComplete([&] { log.Add("seq.Complete"); });
    EXPECT_EQ(seq->Duration(), 3.f);

    // Values at chosen times.
    seq->Goto(0.25f);
    // At 0.25 s, x is a quarter of 10, y is 4 * 0.25 / 2 = 0.5, and the scale is half-way from 1
    // to 2.
    ExpectNear(t->localPosition(), {2.5f, 0.5f, 0});
    EXPECT_NEAR(t->localScale().x, 1.5f, EPS);
    seq->Goto(1.25f); // the second move is in its delay: the first one's end holds
    ExpectNear(t->localPosition(), {10, 2.5f, 0});
    seq->Goto(2.f);
    // The second move is half done between 1.5 and 2.5, and the y move has just ended at 4.
    ExpectNear(t->localPosition(), {5, 4, 0});
    EXPECT_TRUE(log.events.empty()); // goto runs no callbacks

    // One big frame passes through every step: nothing drifts and every callback runs in order.
    seq->Restart();
    // Restart puts back the start values of all the steps, not just of the first.
    ExpectNear(t->localPosition(), {0, 0, 0});
    EXPECT_EQ(t->localScale().x, 1);
    // A single frame of 10 s is longer than the whole timeline.
    Frames(1, 10.0);
    EXPECT_EQ(t->localPosition(), (Vector3{0, 4, 0}));
    // At second 1 the move and the callback coincide, and they run in the order in which they were
    // added. seq.Start is absent: the earlier gotos had already begun the sequence, and Restart
    // does not report it again.
    EXPECT_EQ(log.events, (std::vector<std::string>{"cb@0.25", "move.Complete", "cb@1", "seq.Complete"}));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceAdvancesByFramesWithoutDrift) {
    Transform* t = NewTransform();
    Sequence* seq = Sequence::Create();
    for (int i = 1; i <= 6; ++i)
        seq->Append(Tween::MoveLocalX(t, static_cast<float>(i * 10), 1.f / 3)->SetEase(Ease::Linear));
    // 0.15 s frames never land on a step boundary; each step hands its leftover to the next.
    Frames(10, 0.15);
    // 1.5 s cover four steps of a third of a second and half of the fifth, which runs from 40 to
    // 50. Dropping the leftover at each step would leave it short of 45.
    EXPECT_NEAR(t->localPosition().x, 45, 1e-3);
    Frames(4, 0.15);
    // 2.1 s in total is past the end at 2 s.
    EXPECT_EQ(t->localPosition().x, 60);
}

TEST_F(TweenTest, SequenceOnUnscaledTimeRunsAtTimeScaleZero) {
    Transform* t = NewTransform();
    Transform* u = NewTransform("u");
    Journal log;
    Time::SetTimeScale(0);
    Frames(1);
    // SetUpdate(true) puts the sequence on unscaled time. The callback is due at 0.2 + 1.2 = 1.4 s
    // and the end at 2 s. The tween after it keeps scaled time and stands still.
    TweenRef real = Sequence::Create()
                        ->Append(Tween::MoveLocalX(t, 10, 0.2f)->SetEase(Ease::Linear))
                        ->AppendInterval(1.2f)
                        ->AppendCallback([&] { log.Add("faded"); })
                        ->Append(Tween::MoveLocalX(t, 0, 0.6f))
                        ->SetUpdate(true);
    TweenRef scaled = Tween::MoveLocalX(u, 10, 0.2f)->OnComplete([&] { log.Add("scaled"); });
    Frames(3); // 0.3 s of real time
    EXPECT_EQ(t->localPosition().x, 10);
    EXPECT_EQ(u->localPosition().x, 0);
    // 2.3 s have now passed, enough for the whole sequence.
    Frames(20);
    EXPECT_EQ(t->localPosition().x, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"faded"}));
    EXPECT_FALSE(real);
    EXPECT_TRUE(scaled);
    // The scaled tween was waiting and not lost: three frames at normal speed exceed its 0.2 s.
    Time::SetTimeScale(1);
    Frames(3);
    EXPECT_EQ(log.events.back(), "scaled");
}

TEST_F(TweenTest, LoopingSequenceWithPauseKillAndRestart) {
    // A tutorial hand: show, scale up and down, click, wait; endless; pause hides, kill resets.
    Transform* hand = NewTransform("hand");
    GameObject* click = GameObject::Create("click");
    int shows = 0;
    Journal log;
    // One loop lasts 0.5 + 0.5 + 1 = 2 s. The first callback sits at its very start, so shows
    // counts the loops that have begun.
    Sequence* seq = Sequence::Create();
    seq->AppendCallback([&] { ++shows; })
        ->Append(Tween::Scale(hand, Vector3{1.2f, 1.2f, 1}, 0.5f)->SetEase(Ease::Linear))
        ->Append(Tween::Scale(hand, Vector3{1, 1, 1}, 0.5f)->SetEase(Ease::Linear))
        ->AppendCallback([&] { click->SetActive(true); })
        ->AppendInterval(1)
        ->AppendCallback([&] { click->SetActive(false); })
        ->SetLoops(-1)
        ->OnPause([&] { log.Add("pause"); })
        ->OnKill([&] {
            log.Add("kill");
            hand->SetLocalScale({1, 1, 1});
        });
    TweenRef ref = seq;
    Frames(3); // 0.3 s
    EXPECT_EQ(shows, 1);
    // 0.3 s of 0.5 s adds 0.6 of the 0.2 difference, which gives 1.12.
    EXPECT_NEAR(hand->localScale().x, 1.12f, 1e-3);
    Frames(22); // 2.5 s: into the second loop, which starts again from the start values
    // At 2.5 s the second loop is 0.5 s old: the hand is fully scaled up, and the callback at the
    // end of the first loop has hidden the click.
    EXPECT_EQ(shows, 2);
    EXPECT_NEAR(hand->localScale().x, 1.2f, 1e-3);
    EXPECT_FALSE(click->activeSelf());
    seq->Pause();
    Frames(5);
    EXPECT_NEAR(hand->localScale().x, 1.2f, 1e-3);
    EXPECT_FALSE(ref->IsPlaying());
    // Restart resets the scale and also resumes a paused sequence, so the next frame runs the
    // first callback again.
    seq->Restart();
    EXPECT_EQ(hand->localScale().x, 1);
    Frames(1);
    EXPECT_EQ(shows, 3);
    ref->Kill();
    EXPECT_EQ(log.events, (std::vector<std::string>{"pause", "kill"}));
    EXPECT_FALSE(ref);
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
    Transform* t = NewTransform();
    Journal log;
    // Forwards, x moves in the first second and y in the next. The second loop undoes them in
    // reverse, y first and then x.
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::MoveLocalX(t, 10, 1)->SetEase(Ease::Linear))
        ->AppendCallback([&] { log.Add("mid"); })
        ->Append(Tween::MoveLocalY(t, 10, 1)->SetEase(Ease::Linear))
        ->SetLoops(2, LoopType::Yoyo);
    Frames(25); // 2.5 s: half-way back through the second step
    ExpectNear(t->localPosition(), {10, 5, 0});
    Frames(10);
    // After 3.5 s y is back at 0 and x is half-way back. The last ten frames run past the end at 4
    // s.
    ExpectNear(t->localPosition(), {5, 0, 0});
    Frames(10);
    EXPECT_EQ(t->localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"mid", "mid"})); // passed forwards, then backwards
}

TEST_F(TweenTest, SequenceKilledFromAChildCallback) {
    Transform* t = NewTransform();
    // Declared first so that the child's callback can refer to the sequence that contains it.
    TweenRef seq;
    int after = 0;
    seq = Sequence::Create()
              ->Append(Tween::MoveLocalX(t, 10, 0.2f)->OnComplete([&] { seq->Kill(true); }))
              ->Append(Tween::MoveLocalY(t, 10, 0.2f))
              ->AppendCallback([&] { ++after; });
    // 0.3 s go past the end of the first step at 0.2 s, where the callback kills the sequence it
    // is running in.
    Frames(3);
    // Completing from inside its own step is refused (logged); the kill still happens.
    EXPECT_FALSE(seq);
    EXPECT_EQ(t->localPosition().x, 10);
    Frames(3);
    // The time left over in that frame must not reach the second step, so y stays at 0 and the
    // later callback does not run.
    EXPECT_EQ(t->localPosition().y, 0);
    EXPECT_EQ(after, 0);
}

TEST_F(TweenTest, SequenceRefusesChangesOnceStarted) {
    Transform* t = NewTransform();
    Sequence* seq = Sequence::Create();
    seq->Append(Tween::MoveLocalX(t, 10, 1));
    // One frame is enough to start the sequence and so to fix its list of steps.
    Frames(1);
    PropertyTween* late = Tween::MoveLocalY(t, 10, 1)->SetEase(Ease::Linear);
    // The refusal leaves the tween out of the sequence and alive. After 0.5 s of its one second it
    // has moved 5 units.
    seq->Append(late);
    EXPECT_TRUE(Logged(LogLevel::Error, "already started"));
    EXPECT_FALSE(late->isInSequence());
    Frames(5);
    EXPECT_NEAR(t->localPosition().y, 5, 1e-3); // runs on its own
}

} // namespace
