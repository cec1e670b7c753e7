// zolka-survey: the analysis of zolka's P panel for every event of a survey
// file and each of its mass ratios, on this machine or as a Slurm job array,
// and the sum of the results into the survey's sensitivity.
#include "survey/cli.h"

int main(int argc, char** argv) {
  return zolka::survey::survey_main(argc, argv);
}
