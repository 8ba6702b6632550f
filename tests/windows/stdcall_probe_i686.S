/* Calls a 32-bit entry point as a host does, __stdcall, with the stack pointer at the
 * call misaligned by a chosen amount, and measures what the callee did to the stack.
 *
 *   int32_t tolix_call_probe(entry, ray, surface, misalign, int32_t* sp_change)   (cdecl)
 *
 * misalign: the stack pointer at the call, modulo 16 (the callee may count on only 4).
 * sp_change: the stack pointer after the call minus the one before the arguments were
 * pushed: 0 when the callee removed its 8 bytes, -8 when it left them (a cdecl slip).
 * The frame is restored from a callee-saved register either way. */
    .text
    .globl  _tolix_call_probe
    .def    _tolix_call_probe; .scl 2; .type 32; .endef
_tolix_call_probe:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    %esp, %esi          /* the frame to come back to */

    andl    $-16, %esp
    subl    $32, %esp           /* 16-byte aligned, with room below the saved registers */
    movl    20(%ebp), %eax
    addl    $8, %eax
    andl    $15, %eax
    addl    %eax, %esp          /* after the two pushes: %esp = misalign (mod 16) */

    movl    %esp, %edi          /* the stack pointer before the arguments */
    movl    8(%ebp), %ecx
    pushl   16(%ebp)            /* surface */
    pushl   12(%ebp)            /* ray */
    call    *%ecx

    movl    %esp, %edx
    subl    %edi, %edx
    movl    24(%ebp), %ecx
    movl    %edx, (%ecx)

    movl    %esi, %esp
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    ret
