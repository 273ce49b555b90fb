// The floor of a run: a C++ program that starts and exits, built the ordinary way.
int main() {
  return 0;
}
