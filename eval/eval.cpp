// PLACEHOLDER until its module is written: definitions that only let the project link.
#include "eval/eval.h"
const int white_attack_weight_base[64] = {}; const int black_attack_weight_base[64] = {}; int white_attack_weight[64]; int black_attack_weight[64]; int king_endgame_table[64];
int count_white_attacks(int*) { return 0; } int count_black_attacks(int*) { return 0; } int evaluate() { return 0; } void init_eval_weights(int) {}
