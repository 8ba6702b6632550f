/* A library whose thread-local block is initial-exec, as some modules a host loads are built:
 * each copy a host loads with dlopen takes 8 bytes of the process's static TLS surplus. */
__attribute__((tls_model("initial-exec"))) __thread long long tolix_static_tls_filler_block;

__attribute__((visibility("default"))) long long tolix_static_tls_filler(void) {
    return ++tolix_static_tls_filler_block;
}
