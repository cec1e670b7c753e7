// Baseline rebinning: runs of consecutive baseline points of one site
// replaced by their inverse-variance weighted mean.
//
// A point may start a bin of width W days:
//   W = binday * clamp(age - 365.25 binyear, 0, 1) * clamp(|x| - binte, 0, 1)
// with age = (the site's last time) - hjd_t and x = (hjd_t - hjd0)/te (the
// second factor only when binte > 0), so the width rises from 0 to binday
// over the first day of age beyond the age limit and over the first unit of
// |x| beyond binte. The bin takes in the following points of the site while
// they lie less than W after its first point, within the clip (binsigclip
// flux errors of the model's baseline fs_l + fb_l) and, when binte > 0,
// outside |x| <= binte, and before the site's last point. A point outside
// the clip, a point inside |x| <= binte, and the site's last point stay bins
// of their own.
//
// A bin's time, flux, seeing and sky are weighted means with the flux errors
// as weights (1/sigflx^2); its flux error is that of the mean; its dwell the
// plain sum of the dwell times (-m for m points without a dwell column).
#pragma once

namespace zolka {

// Statistics of one site's magnitudes for the rebinning reports: all its
// points, and the baseline sample (points older than an age limit and beyond
// an |x| limit), the sample's mean and median back on the magnitude scale.
struct BaselineStats {
  float mfit = 0;            // the fit's baseline magnitude, tomag(fs_l + fb_l)
  float avg = 0, rms = 0;    // mean and rms of all magnitudes
  float med = 0, mad = 0;    // median and mean absolute deviation about it
  int nbase = 0;             // points in the baseline sample
  float bavg = 0, brms = 0;  // the sample's mean and rms
  float bmed = 0, bmad = 0;  // the sample's median and deviation
};

// The statistics of site l with the baseline sample of the points older than
// agelimit days before the site's last point and with |x| > xlimit (both
// strict). Also prints the site's report: "Site" l " (" it1 it2 " )=" ndat
// and its name; "Baseline fit" mfit " data:" nbase " =" the percentage " %"
// (cut to a whole number when wholepercent); the "All data avg" and "med"
// lines; and the same two lines of the sample, "Baseline avg", when nbase >=
// minsample. Sets f0 = fs_l + fb_l. The site must hold points.
BaselineStats baseline_report(int l, double agelimit, float xlimit, bool wholepercent,
                              int minsample);

// Rebins site l with the settings binday, binyear, binsigclip and binte,
// printing each bin of more than one point; the later sites' points move
// down to follow it, and it1_l, it2_l, ndat_l and ndata are brought up to
// date. Writes hjd_t, dwell_t, datflx_t, sigflx_t, see_t, sky_t and clip_t of
// the bins; the caller runs timearray, and dat_flx_to_mag when all sites are
// done. A site outside 1 .. nloc ("** ERROR in lcrebin."), without points or
// with binday <= 0 ("** WARNING") changes nothing.
void lcrebin_l(int l);

}  // namespace zolka
