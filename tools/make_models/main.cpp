// make-models OUTDIR (not yet written).
int main() { return 0; }
