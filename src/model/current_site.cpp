/*
 * Moves per-site values between the site table's rows and the current-site scalars, and derives
 * each row's mapping onto site 1's flux scale. setsite and stowsite mirror each other. Both
 * recompute the row's derived values through subsidiaries_l after the flux record has moved. The
 * derived values (b0, addflx, addmag, sitefac) are loaded by setsite but never written back by
 * stowsite, since they follow from fs_l and fb_l.
 */
#include "model/current_site.h"

#include <cmath>

#include "core/print.h"
#include "core/state.h"
#include "lens/point_lens.h"
#include "model/peak.h"
#include "model/photometry.h"

namespace zolka {

void setfsfb_l(int l) {
  ProgramState& s = state();
  s.fs = s.fs_l(l);
  s.fb = s.fb_l(l);
  s.sigfs = s.sigfs_l(l);
  s.sigfb = s.sigfb_l(l);
  s.apiv = s.apiv_l(l);
}

void stowfsfb_l(int l) {
  ProgramState& s = state();
  s.fs_l(l) = s.fs;
  s.fb_l(l) = s.fb;
  s.sigfs_l(l) = s.sigfs;
  s.sigfb_l(l) = s.sigfb;
  s.apiv_l(l) = s.apiv;
}

void setsite(int l) {
  ProgramState& s = state();
  if (s.nloc < 1) return;
  if (l < 1 || l > s.nloc) {
    diag("** INVALID SITE setsite(", l, " )", s.loc, s.nloc, maxsite);
    return;
  }
  s.loc = l;
  s.site = s.site_l(l);
  s.glat = s.glat_l(l);
  s.glon = s.glon_l(l);
  s.elev = s.elev_l(l);
  s.diam = s.diam_l(l);
  s.sigmag0 = s.sigmag0_l(l);
  s.erbscl = s.erbscl_l(l);
  s.syserr = s.syserr_l(l);
  s.avglogf = s.avglogf_l(l);
  s.siglogf = s.siglogf_l(l);
  // The row's fluxes are loaded and its derived values recomputed from them before the next four
  // lines read the derived values, so the scalars always match the row's fs_l and fb_l.
  setfsfb_l(l);
  subsidiaries_l(l);
  s.b0 = s.b0_l(l);
  s.addflx = s.addflx_l(l);
  s.addmag = s.addmag_l(l);
  s.sitefac = s.sitefac_l(l);
}

void stowsite(int l) {
  ProgramState& s = state();
  if (s.nloc < 1) return;
  if (l < 1 || l > s.nloc) {
    diag("** INVALID LOCATION", l, s.loc, s.nloc, maxsite);
    return;
  }
  s.site_l(l) = s.site;
  s.glat_l(l) = s.glat;
  s.glon_l(l) = s.glon;
  s.elev_l(l) = s.elev;
  s.diam_l(l) = s.diam;
  s.sigmag0_l(l) = s.sigmag0;
  s.erbscl_l(l) = s.erbscl;
  s.syserr_l(l) = s.syserr;
  s.avglogf_l(l) = s.avglogf;
  s.siglogf_l(l) = s.siglogf;
  // stowfsfb_l must come first: subsidiaries_l reads fs_l and fb_l from the row. Only row l is
  // recomputed, so stowing site 1 leaves the other rows' derived values on the old scale until
  // subsidiaries runs.
  stowfsfb_l(l);
  subsidiaries_l(l);
}

void subsidiaries_l(int l) {
  ProgramState& s = state();
  // Example: fs_l(1)=2, fb_l(1)=1, fs_l(l)=4, fb_l(l)=1 give sitefac 0.5, addmag about 0.75 and
  // addflx 1. A site-l flux 4A+1 then maps to (4A+2)*0.5 = 2A+1, site 1's curve.
  s.sitefac_l(l) = s.fs_l(1) / s.fs_l(l);
  s.addmag_l(l) = -2.5f * std::log10(s.sitefac_l(l));
  s.addflx_l(l) = s.fb_l(1) / s.sitefac_l(l) - s.fb_l(l);
  s.b0_l(l) = s.fb_l(l) / s.fs_l(l);
}

void subsidiaries() {
  ProgramState& s = state();
  for (int l = 1; l <= s.nloc; ++l) subsidiaries_l(l);
  s.a0 = peak_magnification();
  // Without sites there is no site 1 to take the baseline from; the empty row's
  // zero flux would otherwise stop the program in tomag.
  if (s.nloc < 1) return;
  s.smag0 = tomag(std::fabs(s.fs_l(1) + s.fb_l(1)));
  s.b0 = s.fb_l(1) / s.fs_l(1);
}

void neutralsite(int l) {
  ProgramState& s = state();
  s.fs_l(l) = 1;
  s.fb_l(l) = 0;
  s.sigfs_l(l) = 0;
  s.sigfb_l(l) = 0;
  s.apiv_l(l) = 1;
  s.addmag_l(l) = 0;
  s.b0_l(l) = 0;
  s.sigmag0_l(l) = 0;
  s.erbscl_l(l) = 1;
  // These three come from the current scalars, so they carry whichever site setsite last loaded.
  s.syserr_l(l) = s.syserr;
  s.avglogf_l(l) = s.avglogf;
  s.siglogf_l(l) = s.siglogf;
  s.chi2_l(l) = 0;
  s.ndf_l(l) = 0;
  s.seefac_l(l) = 0;
  s.skyfac_l(l) = 0;
}

}  // namespace zolka
