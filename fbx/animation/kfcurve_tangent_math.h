#pragma once
// Auto values and derivatives of a key side, on given neighbour slopes.
//
// An auto value a (in percent) picks a derivative between the slope of the
// side's own segment and the other segment: 0 their mean, +100 the own slope,
// -100 the other one, straight on to ±500 and bending quadratically beyond.
// SL and SR are the slopes of the segments left and right of the key (key 0
// and the last key take the one slope they have for both).
#include "fbx/animation/kfcurve.h"

namespace fbx {

// The derivative of an auto value, and the auto value of a derivative.
double KFCurveAutoToDerivativeOnSide(double autoValue, double own, double other, bool rightSide);
double KFCurveDerivativeToAutoOnSide(double derivative, double own, double other, bool rightSide);
// The quadratic term added beyond ±500 (0 within).
double KFCurveAutoExtension(double autoValue, double own, double other, bool rightSide);

float KFCurveAutoToDerivative(float leftAuto, double leftSlope, double rightSlope);
float KFCurveRightAutoToDerivativeFromSlopes(float rightAuto, double leftSlope, double rightSlope);
float KFCurveLeftDerivativeToAutoFromSlopes(float leftDerivative, double leftSlope, double rightSlope);
float KFCurveRightDerivativeToAutoFromSlopes(float rightDerivative, double leftSlope, double rightSlope);
void KFCurveAutoToDerivativeBoth(float leftAuto, float rightAuto, double leftSlope, double rightSlope,
                                 float& leftDerivative, float& rightDerivative);
void KFCurveDerivativeToAutoBoth(float leftDerivative, float rightDerivative, double leftSlope,
                                 double rightSlope, float& leftAuto, float& rightAuto);

// The same on the neighbour slopes of key i; 0 for a curve without keys.
void KFCurveKeyNeighbourSlopes(const KFCurve& curve, int i, double& leftSlope, double& rightSlope);
float KFCurveLeftAutoToDerivative(const KFCurve& curve, int i, float leftAuto);
float KFCurveRightAutoToDerivative(const KFCurve& curve, int i, float rightAuto);
float KFCurveLeftDerivativeToAuto(const KFCurve& curve, int i, float leftDerivative);
float KFCurveRightDerivativeToAuto(const KFCurve& curve, int i, float rightDerivative);
void KFCurveKeyAutoToDerivatives(const KFCurve& curve, int i, float leftAuto, float rightAuto,
                                 float& leftDerivative, float& rightDerivative);
void KFCurveKeyDerivativesToAuto(const KFCurve& curve, int i, float leftDerivative, float rightDerivative,
                                 float& leftAuto, float& rightAuto);

// A derivative limited so that neither segment around key i overshoots; 0 at
// a local extremum and for the end keys.
float KFCurveClampProgressiveDerivative(const KFCurve& curve, int i);

// Tension, continuity and bias that give key i the left and right derivatives
// x and y through the TCB formulas (tension is in-out).
void KFCurveTCBFromDerivatives(const KFCurve& curve, int i, double x, double y, double& tension,
                               double& continuity, double& bias);

} // namespace fbx
