/* A tiny code library for the code-library tests: one function and one data symbol. */
int zk_test_code_answer(int x) { return x * 2 + 1; }
int zk_test_code_data = 42;
