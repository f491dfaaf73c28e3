# start.s -- start-up code of the .COM programs, the generic interrupt
# caller and the three interrupt handlers of the DOS backend.
#
# DOS enters a .COM program at offset 100h with CS = DS = ES = SS = the PSP
# and the stack at the end of the segment.  The compiler's code wants 32-bit
# registers with zero high words and a zeroed .bss; DOS wants the program's
# memory block shrunk before the heap can be taken from it.

	.code16
	.section .text.start, "ax", @progbits
	.globl	_start
_start:
	cld
	# Keep the PSP, the image and the stack; the rest becomes the heap.  A
	# block too small for them ends the program with status 8 (insufficient
	# memory) before the stack is moved there.
	movw	$__program_paragraphs, %bx
	movb	$0x4a, %ah
	int	$0x21
	jnc	1f
	movw	$0x4c08, %ax
	int	$0x21
1:	movw	%cs, %ax
	movw	%ax, %ds
	movw	%ax, %es
	cli
	movw	%ax, %ss
	movl	$__stack_top, %esp
	sti
	xorl	%ebp, %ebp
	movl	$__bss_start, %edi
	movl	$__bss_end, %ecx
	subl	%edi, %ecx
	xorb	%al, %al
	addr32 rep stosb
	calll	main
	movb	$0x4c, %ah
	int	$0x21

# void machine_call(uint32_t vector, CallRegisters* r): the interrupt
# number is patched into the int instruction; a jump flushes the prefetch.
	.text
	.globl	machine_call
machine_call:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	movl	8(%ebp), %eax
	movb	%al, %cs:.Lvector
	jmp	.Lflush
.Lflush:
	movl	12(%ebp), %ebx
	movl	%ebx, %cs:.Lregisters
	movw	14(%ebx), %ax
	movw	%ax, %es
	pushw	12(%ebx)
	movw	0(%ebx), %ax
	movw	4(%ebx), %cx
	movw	6(%ebx), %dx
	movw	8(%ebx), %si
	movw	10(%ebx), %di
	movw	2(%ebx), %bx
	popw	%ds
	.byte	0xcd
.Lvector:
	.byte	0
	pushfw
	pushw	%es
	pushw	%ds
	pushw	%bx
	movw	%cs, %bx
	movw	%bx, %ds
	movl	%cs:.Lregisters, %ebx
	movw	%ax, 0(%ebx)
	popw	%ax
	movw	%ax, 2(%ebx)
	movw	%cx, 4(%ebx)
	movw	%dx, 6(%ebx)
	movw	%si, 8(%ebx)
	movw	%di, 10(%ebx)
	popw	%ax
	movw	%ax, 12(%ebx)
	popw	%ax
	movw	%ax, 14(%ebx)
	popw	%ax
	movb	%al, %cl
	andb	$1, %cl
	movb	%cl, 16(%ebx)
	shrb	$6, %al
	andb	$1, %al
	movb	%al, 17(%ebx)
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl
.Lregisters:
	.long	0

# Int 1Bh, called by the BIOS keyboard handler on Ctrl-Break: only note it;
# the program acts on it at its next key read, console write or end.
	.globl	break_handler
break_handler:
	movb	$1, %cs:g_break_flag
	iret

# Int 23h, DOS's Ctrl-C exit: end the program with status 255.
	.globl	ctrl_c_handler
ctrl_c_handler:
	movw	%cs, %ax
	movw	%ax, %ds
	movw	%ax, %es
	movzwl	%sp, %esp
	cld
	calll	end_after_ctrl_c

# Int 24h, DOS's critical error: remember the error number and fail the
# call, which then returns error 83 to the program; nothing is prompted.
	.globl	critical_error_handler
critical_error_handler:
	movw	%di, %cs:g_critical_error
	movb	$3, %al
	iret

	.section .note.GNU-stack,"",@progbits
