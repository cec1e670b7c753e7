/*
 * Sums per-task results into a survey's sensitivity and presents it as a text table, a FITS table
 * and a plot. sum_results reads each task's result and keeps only results that have a curve for
 * every survey threshold and the same radius grid as the first result summed. It records why each
 * other task is left out. The other functions only read the Sensitivity it returns, walking its
 * flat column order of q outer, threshold inner. Each output marks itself partial when any task is
 * lacking.
 */
#include "survey/gather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "graphics/pgplot.h"
#include "survey/fits.h"

namespace zolka::survey {

namespace {

// Six significant digits in the default stream format: 0.001 gives "0.001", and 1e-05 stays
// "1e-05".
std::string qtext(double q) {
  std::ostringstream o;
  o.precision(6);
  o << q;
  return o.str();
}

std::string ttext(double t) {
  std::ostringstream o;
  o.precision(6);
  o << t;
  return o.str();
}

// Pairs q and threshold in one name, e.g. q 0.001 and T 200 give "q0.001_T200"; the text table and
// the FITS table both use it.
std::string column_name(double q, double t) {
  return "q" + qtext(q) + "_T" + ttext(t);
}

}  // namespace

Sensitivity sum_results(const Survey& s, const std::vector<Task>& tasks) {
  Sensitivity g;
  // The distinct mass ratios, by exact equality, sorted ascending; their position is iq for every
  // other vector.
  for (const Task& t : tasks)
    if (std::find(g.q.begin(), g.q.end(), t.q) == g.q.end()) g.q.push_back(t.q);
  std::sort(g.q.begin(), g.q.end());
  g.thresholds = s.settings.thresholds;
  const std::size_t nk = g.thresholds.size();
  // One empty column per (q, threshold); each is sized when the first summed result gives the
  // radii.
  g.sum.assign(g.q.size() * nk, {});
  g.events.assign(g.q.size(), 0);
  g.expected.assign(g.q.size(), 0);
  const Queue queue{true, {}};
  for (const Task& t : tasks) {
    const std::size_t iq =
        static_cast<std::size_t>(std::find(g.q.begin(), g.q.end(), t.q) - g.q.begin());
    // Counts every task at this q, read or not, so events below expected shows how many are
    // missing.
    ++g.expected[iq];
    Result r;
    std::string why;
    const std::string head = "task " + std::to_string(t.number) + " " + t.name + ": ";
    if (!read_result(result_path(s, t), t, r, why)) {
      TaskStatus st = task_status(s, t, queue);
      g.lacking.push_back(head + state_name(st.state) +
                          (st.line.empty() ? "" : " (" + st.line + ")"));
      continue;
    }
    // The survey's thresholds, each found among the task's curves.
    std::vector<std::size_t> col(nk);
    bool all = true;
    // Thresholds match by exact double equality; col maps the survey's threshold k to the index of
    // the task's own curve.
    for (std::size_t k = 0; k < nk; ++k) {
      const auto it = std::find(r.thresholds.begin(), r.thresholds.end(), g.thresholds[k]);
      if (it == r.thresholds.end())
        all = false;
      else
        col[k] = static_cast<std::size_t>(it - r.thresholds.begin());
    }
    if (!all) {
      g.lacking.push_back(head + "done, but without a curve for every threshold of the survey");
      continue;
    }
    // The first summed result fixes the radius grid and sizes every column; each later result must
    // have an identical loga vector, element for element.
    if (g.loga.empty()) {
      g.loga = r.loga;
      for (auto& c : g.sum) c.assign(g.loga.size(), 0.0);
    } else if (r.loga != g.loga) {
      g.lacking.push_back(head + "done, but on other orbit radii");
      continue;
    }
    for (std::size_t k = 0; k < nk; ++k) {
      std::vector<double>& c = g.sum[iq * nk + k];
      for (std::size_t i = 0; i < c.size(); ++i) c[i] += r.pdet[col[k]][i];
    }
    // Counted only once the task's curves are added.
    ++g.events[iq];
  }
  return g;
}

std::string sensitivity_table(const Sensitivity& g) {
  std::ostringstream o;
  o << "# zolka-survey sensitivity: the sum over events of P(det | a), the expected number of\n";
  o << "# detections if every lens had a planet of mass ratio q at orbit radius a (R_E)\n";
  for (std::size_t iq = 0; iq < g.q.size(); ++iq)
    o << "# q " << qtext(g.q[iq]) << ": " << g.events[iq] << " of " << g.expected[iq]
      << " events summed\n";
  // complete means nothing is lacking; with no tasks at all the table says complete.
  if (g.complete()) {
    o << "# complete: every task's result is summed\n";
  } else {
    o << "# PARTIAL: " << g.lacking.size() << " task(s) not summed; these sums are too small\n";
    for (const std::string& l : g.lacking) o << "#   " << l << "\n";
  }
  o << "# log10a";
  for (double q : g.q)
    for (double t : g.thresholds) o << ' ' << column_name(q, t);
  o << "\n";
  char buf[64];
  for (std::size_t i = 0; i < g.loga.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%9.5f", double(g.loga[i]));
    o << buf;
    for (const auto& c : g.sum) {
      std::snprintf(buf, sizeof buf, " %12.6f", c[i]);
      o << buf;
    }
    o << "\n";
  }
  return o.str();
}

bool write_sensitivity_fits(const std::string& path, const Sensitivity& g, std::string& why) {
  Table t;
  t.extname = "SENSITIVITY";
  t.names.push_back("LOG10A");
  t.units.push_back("log10(R_E)");
  // The first column holds the radii as doubles; the sum columns follow in the text table's order.
  t.columns.emplace_back(g.loga.begin(), g.loga.end());
  for (std::size_t iq = 0; iq < g.q.size(); ++iq)
    for (std::size_t k = 0; k < g.thresholds.size(); ++k) {
      t.names.push_back(column_name(g.q[iq], g.thresholds[k]));
      t.units.push_back("detections");
      t.columns.push_back(g.sum[iq * g.thresholds.size() + k]);
    }
  // COMPLETE is the string T or F, since a Card holds only numbers and strings.
  t.cards.push_back(card("COMPLETE", g.complete() ? "T" : "F",
                         g.complete() ? "every task summed" : "PARTIAL: tasks lacking"));
  t.cards.push_back(card("NLACKING", static_cast<double>(g.lacking.size()), "tasks not summed"));
  for (std::size_t iq = 0; iq < g.q.size(); ++iq) {
    // Keywords get a 1-based suffix, so Q1 is the smallest mass ratio.
    const std::string n = std::to_string(iq + 1);
    t.cards.push_back(card("Q" + n, g.q[iq], "mass ratio"));
    t.cards.push_back(card("NEVENT" + n, g.events[iq], "events summed at Q" + n));
    t.cards.push_back(card("NEXPECT" + n, g.expected[iq], "events with a task at Q" + n));
  }
  for (std::size_t k = 0; k < g.thresholds.size(); ++k)
    t.cards.push_back(card("THRESH" + std::to_string(k + 1), g.thresholds[k], "delta chi2"));
  return write_fits_table(path, t, why);
}

bool plot_sensitivity(const std::string& device, const Sensitivity& g, std::string& why) {
  if (g.loga.empty()) {
    why = "nothing to plot";
    return false;
  }
  // Any return other than 1 is taken as failure to open the device.
  if (pgbegin(0, device, 1, 1) != 1) {
    why = "cannot open the plot device " + device;
    return false;
  }
  const int nr = static_cast<int>(g.loga.size());
  const std::size_t nk = g.thresholds.size();
  const std::string state = g.complete() ? "" : " (PARTIAL)";
  double top = 0;
  for (std::size_t iq = 0; iq < g.q.size(); ++iq)
    for (double v : g.sum[iq * nk]) top = std::max(top, v);
  const float ymax = top > 0 ? static_cast<float>(top * 1.1) : 1.0f;
  pgsci(1);
  // Axis option 10 labels x logarithmically, since loga already holds log10 a.
  pgenv(g.loga.front(), g.loga.back(), 0, ymax, 0, 10);
  pglabel("Orbit Radius a/R\\dE\\u", "Expected detections",
          "Survey sensitivity, \\gD\\gx\\u2\\d > " + ttext(g.thresholds[0]) + state);
  std::vector<float> y(static_cast<std::size_t>(nr));
  for (std::size_t iq = 0; iq < g.q.size(); ++iq) {
    const std::vector<double>& c = g.sum[iq * nk];
    for (int i = 0; i < nr; ++i)
      y[static_cast<std::size_t>(i)] = static_cast<float>(c[static_cast<std::size_t>(i)]);
    // Colours cycle through indices 2 to 14 and line styles 1 to 5, so neighbouring curves differ.
    pgsci(static_cast<int>(iq % 13) + 2);
    pgsls(static_cast<int>(iq % 5) + 1);
    pgline(nr, g.loga.data(), y.data());
    // Each legend line sits 1.2 character heights below the previous one, inside the top edge.
    pgmtxt("T", -1.5f - 1.2f * static_cast<float>(iq), 0.03f, 0,
           "q = " + qtext(g.q[iq]) + " (" + std::to_string(g.events[iq]) + " events)");
  }
  pgsls(1);
  pgsci(1);
  if (g.q.size() >= 2) {
    // The sums over log10 a (first index) and log10 q (second), as contours.
    const int nq = static_cast<int>(g.q.size());
    // Radius is the fastest index: the value for radius i and mass ratio j is at j * nr + i.
    std::vector<float> grid(static_cast<std::size_t>(nr) * nq);
    for (int j = 0; j < nq; ++j)
      for (int i = 0; i < nr; ++i)
        grid[static_cast<std::size_t>(j) * nr + i] = static_cast<float>(
            g.sum[static_cast<std::size_t>(j) * nk][static_cast<std::size_t>(i)]);
    const float lq1 = static_cast<float>(std::log10(g.q.front()));
    const float lq2 = static_cast<float>(std::log10(g.q.back()));
    pgpage();
    pgvstd();
    pgswin(g.loga.front(), g.loga.back(), lq1, lq2);
    pgbox("bcnstl", 0, 0, "bcnstl", 0, 0);
    pglabel("Orbit Radius a/R\\dE\\u", "Mass ratio q", "Expected detections, contours" + state);
    // A transform from grid indices to (log10 a, log10 q); the q rows are
    // placed at their own values, so the axis is exact only for even steps.
    const float da = nr > 1 ? (g.loga.back() - g.loga.front()) / static_cast<float>(nr - 1) : 1;
    // nq is at least 2 in this branch, so the division is by a nonzero count.
    const float dq = (lq2 - lq1) / static_cast<float>(nq - 1);
    // Grid index (i, j), counted from 1, maps to x = tr[0] + tr[1] i and y = tr[3] + tr[5] j, so i
    // = 1 lands on loga.front(); with q 1e-4 and 1e-2, dq is 2 and j = 2 gives -2.
    const float tr[6] = {g.loga.front() - da, da, 0, lq1 - dq, 0, dq};
    std::vector<float> levels;
    // Levels 1, 2 and 5 per decade from 0.01 to 5000, kept only below the largest plotted sum; if
    // none are kept, no contours are drawn.
    for (double base : {0.01, 0.1, 1.0, 10.0, 100.0, 1000.0})
      for (double m : {1.0, 2.0, 5.0})
        if (base * m < top) levels.push_back(static_cast<float>(base * m));
    if (!levels.empty())
      pgcont(grid.data(), nr, nq, 1, nr, 1, nq, levels.data(), static_cast<int>(levels.size()), tr);
  }
  pgend();
  return true;
}

}  // namespace zolka::survey
