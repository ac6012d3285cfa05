// What the MP rules need of a hero: its MP bar and the scales on MP it gains. The units layer's player
// actor implements it; an actor without it gains no MP.
#pragma once

class IMpReceiver {
public:
    virtual ~IMpReceiver() = default;
    virtual float maxMp() const = 0;
    /// Seconds for regeneration to fill the bar; 0 or less regenerates nothing.
    virtual float mpRecoverDuration() const = 0;
    /// The hero is using its ultimate (no regeneration meanwhile).
    virtual bool ultraUsing() const = 0;
    /// Scale on MP for damage dealt.
    virtual float MpDamageBonusScale() const = 0;
    /// The hero's MP bonus: multiplies by its MP bonus scale, never lowers MP, stops at maxMp and
    /// does nothing when the hero cannot gain MP.
    virtual void AddMpBonus(float mp) = 0;
};
