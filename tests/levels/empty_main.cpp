// The program the link checks build: it only has to link.
int main() {
    return 0;
}
